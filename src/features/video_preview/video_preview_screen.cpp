/*
 * Holds one video's path, id and description as fixed fields and creates its state, which builds
 * the page's widgets and player. push opens such a page through the nearest navigator.
 */
#include "features/video_preview/video_preview_screen.h"

#include <QPointer>

#include "features/video_preview/video_preview_screen_state.h"
#include "ui/navigator.h"

namespace velantis {

VideoPreviewScreen::VideoPreviewScreen(QString path, QString id, QString description, QWidget* parent)
    : QWidget(parent), videoPath(std::move(path)), videoId(std::move(id)),
      clothingDescription(std::move(description)), state_(nullptr)
{
    setObjectName(QStringLiteral("videoPreviewScreen"));
    // The members are initialised before the body runs, so initState can already read the path and
    // description.
    state_ = new VideoPreviewScreenState(this);
    state_->initState();
}

QCoro::Task<void> VideoPreviewScreen::push(QWidget* context, QString videoPath, QString videoId,
                                           QString clothingDescription)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    co_await navigator->push(
        new VideoPreviewScreen(std::move(videoPath), std::move(videoId), std::move(clothingDescription)));
}

} // namespace velantis
