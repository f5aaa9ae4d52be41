/*
 * Checks that MediaBackend::initialize sets the backend environment variable to gstreamer when it
 * is unset or empty, and leaves a value the user already chose as it is. The fixture's ScopedEnv
 * puts the variable back after the test.
 */
#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

#include "platform/media_backend.h"
#include "support/scoped_env.h"

namespace velantis {
namespace {

// Puts QT_MEDIA_BACKEND back as the test found it.
class MediaBackendTest : public ::testing::Test {
protected:
    test::ScopedEnv backend_{MediaBackend::kBackendVariable};
};

TEST_F(MediaBackendTest, ChoosesGStreamerUnlessTheUserChoseABackEnd)
{
    struct Case {
        std::optional<QByteArray> before;
        QByteArray after;
    };
    const Case cases[] = {
        {std::nullopt, "gstreamer"},
        {QByteArray(""), "gstreamer"},
        {QByteArray("ffmpeg"), "ffmpeg"},
    };
    for (const Case& c : cases) {
        // nullopt stands for an unset variable, which is how the failure message labels it; each
        // case sets the variable before initialize() runs again.
        backend_.set(c.before);
        MediaBackend::initialize();
        EXPECT_EQ(qgetenv(MediaBackend::kBackendVariable), c.after)
            << c.before.value_or("(unset)").constData();
    }
}

} // namespace
} // namespace velantis
