#include "platform/desktop_helper.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>

#include <memory>
#include <optional>
#include <utility>

#include "platform/clock.h"

namespace velantis {
namespace {

Q_LOGGING_CATEGORY(lcDesktop, "velantis.desktop")

} // namespace

QCoro::Task<bool> DesktopHelper::run(QString program, QStringList arguments,
                                     std::optional<std::chrono::milliseconds> wait,
                                     std::function<void()> failedLater)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const QFuture<bool> answer = promise->future();
    // Whether the answer has been given, and whether it said handed over.
    auto decided = std::make_shared<std::optional<bool>>();
    const auto decide = [promise, decided, program, failedLater = std::move(failedLater)](bool handedOver) {
        if (*decided) {
            // Counted as handed over at the end of the wait, and failed since.
            if (**decided && !handedOver && failedLater) {
                qCInfo(lcDesktop).noquote() << program << "failed after the wait";
                failedLater();
            }
            return;
        }
        *decided = handedOver;
        promise->addResult(handedOver);
        promise->finish();
    };

    // Belongs to the application until it ends, so that one still running after the wait is not killed;
    // the wait's timer goes with it, and fires once, however long a helper runs on.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    std::shared_ptr<ClockTimer> bound;
    if (wait)
        bound = Clock::instance().after(*wait, process, [decide] { decide(true); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, decide, program, bound](int code, QProcess::ExitStatus status) {
                         const bool handedOver = status == QProcess::NormalExit && code == 0;
                         if (!handedOver)
                             qCInfo(lcDesktop).noquote() << program << "ended with status" << code;
                         decide(handedOver);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, decide, program](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         qCInfo(lcDesktop).noquote() << program << "could not be started";
                         decide(false);
                         process->deleteLater();
                     });
    process->start(program, arguments);
    co_return co_await answer;
}

QCoro::Task<bool> DesktopHelper::openUrl(QUrl url, std::optional<std::chrono::milliseconds> wait,
                                         std::function<void()> failedLater)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        // A local file goes as its path; g++ 12 refuses a brace list inside the co_await.
        QStringList arguments{url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)};
        co_return co_await run(opener, std::move(arguments), wait, std::move(failedLater));
    }
#else
    Q_UNUSED(wait)
    Q_UNUSED(failedLater)
#endif
    co_return QDesktopServices::openUrl(url);
}

} // namespace velantis
