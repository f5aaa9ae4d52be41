#include "support/shared_state_reset.h"

#include <QCoreApplication>

#include "core/account/credit_service.h"
#include "core/account/firestore_service.h"
#include "core/account/google_desktop_sign_in.h"
#include "core/account/notification_service.h"
#include "core/account/settings_service.h"
#include "core/app/env_loader.h"
#include "core/app/log_service.h"
#include "core/generation/ai_service.h"
#include "core/generation/cloudinary_service.h"
#include "core/generation/groq_service.h"
#include "core/library/image_gallery_service.h"
#include "core/workflow/wf_image_source.h"
#include "core/workflow/wf_open_controller.h"
#include "core/workflow/wf_run_engine.h"
#include "core/workflow/wf_save_controller.h"
#include "core/workflow/wf_state.h"
#include "core/workflow/workflow_service.h"
#include "platform/auth_client.h"
#include "platform/backend_app.h"
#include "platform/clock.h"
#include "platform/document_client.h"
#include "platform/http_client.h"
#include "platform/paths.h"
#include "platform/secret_store.h"
#include "platform/url_launcher.h"

namespace velantis::test {

void SharedStateReset::resetAll()
{
    // What a test installed lived in its fixture, which is gone: uninstall first, so that no reset
    // below reaches a destroyed clock, store or launcher.
    Clock::setInstance(nullptr);
    SecretStore::setInstance(nullptr);
    UrlLauncher::setInstance(nullptr);

    // Services that poll or listen stop before the clients they poll through are reset.
    CreditService::instance().resetForTest();
    NotificationService::instance().resetForTest();
    GoogleDesktopSignIn::resetForTest();

    // Before AuthClient: its default configuration allows loopback again when the environment names
    // an emulator, as at start-up.
    HttpClient::instance().setAllowLoopbackHttp(false);
    AuthClient::instance().resetForTest();
    DocumentClient::instance().resetForTest();
    FirestoreService::instance().resetForTest();
    BackendApp::resetForTests();

    EnvLoader::instance().resetForTest();
    LogService::resetForTest();
    Paths::reset();
    SettingsService::instance().reset();
    ImageGalleryService::instance().resetForTests();

    GroqService::resetForTesting();
    CloudinaryService::setBuiltInDefaultsForTesting(std::nullopt, std::nullopt);
    AiService::lastCompositeUrl.reset();
    WfRunEngine::instance().resetForTests();
    // A reset engine runs nothing: the program's own execution goes back in.
    WfRunEngine::instance().installDefaultExecutor();
    WfSaveController::instance().resetForTests();
    WfOpenController::instance().resetForTests();
    WorkflowService::resetForTest();
    WfImageSource::resetForTest();
    WfState::instance().resetForTests();

    // Deliveries a reset queued (a stopped stream's last signal) land now, not in the next test.
    QCoreApplication::sendPostedEvents();
}

void SharedStateReset::OnTestEnd(const ::testing::TestInfo&)
{
    resetAll();
}

} // namespace velantis::test
