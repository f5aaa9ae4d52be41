#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

#include "platform/media_backend.h"

namespace velantis {
namespace {

// Puts QT_MEDIA_BACKEND back as the test found it.
class MediaBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet(MediaBackend::kBackendVariable))
            saved_ = qgetenv(MediaBackend::kBackendVariable);
    }
    void TearDown() override
    {
        if (saved_)
            qputenv(MediaBackend::kBackendVariable, *saved_);
        else
            qunsetenv(MediaBackend::kBackendVariable);
    }

private:
    std::optional<QByteArray> saved_;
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
        if (c.before)
            qputenv(MediaBackend::kBackendVariable, *c.before);
        else
            qunsetenv(MediaBackend::kBackendVariable);
        MediaBackend::initialize();
        EXPECT_EQ(qgetenv(MediaBackend::kBackendVariable), c.after)
            << c.before.value_or("(unset)").constData();
    }
}

} // namespace
} // namespace velantis
