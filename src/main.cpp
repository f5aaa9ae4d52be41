// Start-up of the application module.
#include "main.h"

#include <QLoggingCategory>

#include <exception>
#include <optional>

#include "core/app/env_loader.h"
#include "core/app/log_service.h"
#include "platform/app_exception.h"
#include "platform/backend_app.h"
#include "platform/backend_options.h"
#include "platform/media_backend.h"
#include "platform/memory_arenas.h"
#include "platform/network_module.h"
#include "shell/module_host.h"
#include "shell/velantis_app.h"
#include "ui/window_control.h"

namespace velantis {
namespace {

// Our categorised diagnostics (velantis.net, velantis.auth, ...) print their debug lines only when a
// logging rule asks for them; QT_LOGGING_RULES and QT_LOGGING_CONF take precedence over this rule.
// The plain diagnostic lines (qDebug without a category) are not touched.
void quietOwnDebugLines()
{
    QLoggingCategory::setFilterRules(QStringLiteral("velantis.*.debug=false"));
}

void reportStartFailure(ModuleHost& host, const QString& reason)
{
    const QString message = QStringLiteral("Velantis could not start: ") + reason;
    LogService::log(message);
    host.startFailed(message);
}

} // namespace

QCoro::Task<void> main(std::shared_ptr<ModuleHost> host)
{
    quietOwnDebugLines();
    MemoryArenas::limit();
    // Every failure before the root exists ends the run: the host must not keep a hidden window.
    std::optional<QString> failure;
    WindowControl& windowControl = WindowControl::instance();
    try {
        co_await LogService::init();
        // Without the network module every request fails; the log file says why.
        NetworkModule::setLoadFailureReport([](const QString& line) { LogService::log(line); });
        co_await EnvLoader::instance().load();
        LogService::log(QStringLiteral("ENV loaded: ") +
                        QString::number(EnvLoader::instance().values().size()) + QStringLiteral(" keys"));
        MediaBackend::initialize();
        BackendApp::initializeApp(BackendOptions::fromBuildSettings());
        windowControl.initialize(host->window());
    } catch (const AppException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (failure) {
        reportStartFailure(*host, *failure);
        co_return;
    }

    windowControl.setPreventClose(true);
    windowControl.setTitle(QString::fromLatin1(VelantisApp::kTitle));
    VelantisApp::start(*host);
}

} // namespace velantis
