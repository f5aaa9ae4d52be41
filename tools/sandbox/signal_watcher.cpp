/*
 * Turns SIGINT and SIGTERM into a Qt signal through a socket pair: the C handler writes the signal
 * number as one byte into pipeFds[0], a QSocketNotifier watches pipeFds[1], and readPipe() reads
 * that byte on the event loop and emits terminationRequested.
 */
#include "tools/sandbox/signal_watcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velantis::sandbox {

namespace {

int pipeFds[2] = {-1, -1};
struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void onTerminationSignal(int signalNumber)
{
    // errno is saved and restored because write() may change it underneath the code the signal
    // interrupted.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent)
{
    // A second instance finds pipeFds in use and stays inactive with no notifier, so its
    // destructor leaves the first one's setup alone. Only the handler's end is made non-blocking:
    // when the buffer is full, the byte is dropped and the handler does not block.
    if (pipeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        return;
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
}

SignalWatcher::~SignalWatcher()
{
    if (!notifier_)
        return;
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void SignalWatcher::readPipe()
{
    char byte = 0;
    if (::read(pipeFds[1], &byte, 1) == 1)
        emit terminationRequested(int(byte));
}

} // namespace velantis::sandbox
