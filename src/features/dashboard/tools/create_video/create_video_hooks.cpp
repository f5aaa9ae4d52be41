#include "features/dashboard/tools/create_video/create_video_hooks.h"

#include <QFile>
#include <QPointer>

#include "features/dashboard/tools/create_video/resume_dialog.h"
#include "features/dashboard/tools/create_video/stand_in_page.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

QCoro::Task<std::optional<bool>> askResume(QPointer<QWidget> context, CreateVideoTool::ResumePrompt prompt)
{
    if (!context)
        co_return std::nullopt;
    co_return co_await ResumeDialog::ask(context.data(), std::move(prompt));
}

QCoro::Task<std::optional<QByteArray>> openImage(QPointer<QWidget> context)
{
    if (!context)
        co_return std::nullopt;
    const FileDialogs::Filter filter{
        QStringLiteral("Ảnh"),
        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")}};
    const std::optional<QString> path =
        co_await FileDialogs::instance().openFile(context.data(), QStringLiteral("Chọn ảnh"), filter);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

} // namespace

CreateVideoTool::Hooks CreateVideoHooks::forScreen(QWidget* screen, Pick pick)
{
    const QPointer<QWidget> context(screen);
    CreateVideoTool::Hooks hooks;
    hooks.pick = [pick = std::move(pick), context](FileDialogs::ImageOptions options) {
        return pick(context.data(), options);
    };
    hooks.showFailure = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Red);
    };
    hooks.showMissingGarment = [context](QString text) {
        SnackBar::open(context.data(), text, SnackBar::Kind::Gold);
    };
    hooks.showShortCredits = [context](QString text, std::function<void()> topUp) {
        SnackBar::Options options;
        options.kind = SnackBar::Kind::Red;
        options.persistent = true;
        options.action = {QStringLiteral("Nạp xu"), std::move(topUp)};
        SnackBar::open(context.data(), text, options);
    };
    // Stand-ins until the credit store and the video preview join this tool.
    hooks.openCreditStore = [context] {
        StandInPage::push(context.data(), QStringLiteral("CreditScreen"), {});
    };
    hooks.openPreview = [context](QString videoPath, QString videoId, QString description) {
        StandInPage::push(context.data(), QStringLiteral("VideoPreviewScreen"),
                          description + QStringLiteral("\n") + videoId + QStringLiteral("\n") + videoPath);
    };
    hooks.askResume = [context](CreateVideoTool::ResumePrompt prompt) { return askResume(context, prompt); };
    hooks.openImage = [context] { return openImage(context); };
    return hooks;
}

} // namespace velantis
