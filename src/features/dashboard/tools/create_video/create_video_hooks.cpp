/*
 * Builds the CreateVideoTool hook set for one screen. Each hook is a lambda holding a QPointer to
 * that screen and opens snack bars, dialogs or pushed screens on it, so the tool itself never
 * touches widgets. The two coroutine helpers return nullopt when the screen is already gone as
 * they start.
 */
#include "features/dashboard/tools/create_video/create_video_hooks.h"
#include "features/credits/credit_screen.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "features/credits/credit_screen.h"
#include "features/dashboard/tools/create_video/resume_dialog.h"
#include "features/video_preview/video_preview_screen.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

// Gives nullopt when the screen is gone; otherwise it returns the dialog's own answer.
QCoro::Task<std::optional<bool>> askResume(QPointer<QWidget> context, CreateVideoTool::ResumePrompt prompt)
{
    if (!context)
        co_return std::nullopt;
    co_return co_await ResumeDialog::ask(context.data(), std::move(prompt));
}

QCoro::Task<std::optional<FileDialogs::PickedFile>> openImage(QPointer<QWidget> context)
{
    if (!context)
        co_return std::nullopt;
    // Only these four image extensions are offered in the file dialog.
    const FileDialogs::Filter filter{
        QStringLiteral("Ảnh"),
        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")}};
    const std::optional<QString> path =
        co_await FileDialogs::instance().openFile(context.data(), QStringLiteral("Chọn ảnh"), filter);
    if (!path)
        co_return std::nullopt;
    // The display name is the file name without its directory; the bytes start empty.
    FileDialogs::PickedFile picked{QFileInfo(*path).fileName(), *path, {}};
    // A file that cannot be read is handed on empty, to be refused as no picture.
    QFile file(*path);
    if (file.open(QIODevice::ReadOnly))
        picked.bytes = file.readAll();
    co_return picked;
}

} // namespace

CreateVideoTool::Hooks CreateVideoHooks::forScreen(QWidget* screen, Pick pick)
{
    // Every hook passes context.data(), which is null once the screen is destroyed.
    const QPointer<QWidget> context(screen);
    CreateVideoTool::Hooks hooks;
    // The caller's pick function is moved into the lambda and gets the screen along with the
    // requested image options.
    hooks.pick = [pick = std::move(pick), context](FileDialogs::ImageOptions options) {
        return pick(context.data(), options);
    };
    hooks.showFailure = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Red);
    };
    hooks.showNotice = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Neutral);
    };
    hooks.showMissingGarment = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Gold);
    };
    // A short-credits notice stays open and offers a top-up action that runs the tool's callback.
    hooks.showShortCredits = [context](QString text, std::function<void()> topUp) {
        SnackBar::Options options;
        options.kind = SnackBar::Kind::Red;
        options.persistent = true;
        options.action = {QStringLiteral("Nạp xu"), std::move(topUp)};
        SnackBar::open(context.data(), text, options);
    };
    hooks.openCreditStore = [context] { CreditScreen::push(context.data()); };
    hooks.openPreview = [context](QString videoPath, QString videoId, QString description) {
        VideoPreviewScreen::push(context.data(), std::move(videoPath), std::move(videoId),
                                 std::move(description));
    };
    hooks.askResume = [context](CreateVideoTool::ResumePrompt prompt) { return askResume(context, prompt); };
    hooks.openImage = [context] { return openImage(context); };
    return hooks;
}

} // namespace velantis
