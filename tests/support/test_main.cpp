// Every test binary runs inside a QApplication on the offscreen platform unless told otherwise.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/http_client.h"
#include "platform/media_engine.h"
#include "support/shared_state_reset.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication application(argc, argv);
    // The players' media module lies in the build's data folder, not beside the test binaries.
    velantis::MediaEngine::setModulePath(QStringLiteral(VELANTIS_BIN_DIR "/data/media.so"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new velantis::test::SharedStateReset);
    const int result = RUN_ALL_TESTS();
    // A request still on its way at exit would end as a leaked coroutine: let it land first.
    (void)QTest::qWaitFor([] { return velantis::HttpClient::instance().inFlightCount() == 0; }, 10000);
    return result;
}
