/*
 * Sends every Qt message to the one live capture through a file-level pointer; the constructor
 * installs the handler and keeps the old one, and the destructor puts it back.
 */
#include "support/console_capture.h"

namespace velantis::test {
namespace {
ConsoleCapture* active = nullptr;
}  // namespace

ConsoleCapture::ConsoleCapture()
{
    Q_ASSERT(!active);
    active = this;
    previous_ = qInstallMessageHandler(&ConsoleCapture::handler);
}

ConsoleCapture::~ConsoleCapture()
{
    qInstallMessageHandler(previous_);
    active = nullptr;
}

void ConsoleCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (active)
        active->lines_.append(message);
}

}  // namespace velantis::test
