#include "platform/desktop_helper.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

#include "platform/clock.h"

namespace velantis {
namespace {

Q_LOGGING_CATEGORY(lcDesktop, "velantis.desktop")

} // namespace

QCoro::Task<bool> DesktopHelper::run(QString program, QStringList arguments, std::chrono::milliseconds wait)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const QFuture<bool> answer = promise->future();
    auto decided = std::make_shared<bool>(false);
    const auto decide = [promise, decided](bool handedOver) {
        if (std::exchange(*decided, true))
            return;
        promise->addResult(handedOver);
        promise->finish();
    };

    // Belongs to the application until it ends, so that one still running after the wait is not killed;
    // the wait's timer goes with it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    std::shared_ptr<PeriodicTimer> bound = Clock::instance().every(wait, process, [decide] { decide(true); });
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

QCoro::Task<bool> DesktopHelper::openUrl(QUrl url, std::chrono::milliseconds wait)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        // A local file goes as its path; g++ 12 refuses a brace list inside the co_await.
        QStringList arguments{url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)};
        co_return co_await run(opener, std::move(arguments), wait);
    }
#else
    Q_UNUSED(wait)
#endif
    co_return QDesktopServices::openUrl(url);
}

} // namespace velantis
