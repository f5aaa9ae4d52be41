// A module that shows the video history of the library in the documents folder, as the dashboard's tab
// does, and then closes the window as the exit dialog's "Thoát" does: --close-after-ms=N that many
// milliseconds after the first card made its player (its cards starting or playing by then). With
// --hold-media-thread=PATH a player of PATH (a pipe nobody writes to) is made first, which holds the media
// thread from then on. It writes "closing" to standard error as it closes.
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "features/dashboard/tools/video_history/inline_video_card.h"
#include "features/dashboard/tools/video_history/video_history_panel.h"
#include "host/module_abi.h"
#include "platform/media_backend.h"
#include "platform/media_engine.h"
#include "support/media_thread_probe.h"
#include "ui/media_player.h"
#include "ui/virtual_grid.h"
#include "ui/window_control.h"

namespace {

using velantis::InlineVideoCard;
using velantis::VideoHistoryPanel;
using velantis::WindowControl;

QString argument(const VelantisHostContext& context, const QString& name)
{
    const QString prefix = name + u'=';
    for (int i = 0; i < context.argumentCount; ++i) {
        const QString given = QString::fromUtf8(context.arguments[i]);
        if (given.startsWith(prefix))
            return given.mid(prefix.size());
    }
    return {};
}

bool anyCardHasAPlayer(const VideoHistoryPanel& panel)
{
    for (int index : panel.grid()->builtIndexes()) {
        const auto* card = qobject_cast<InlineVideoCard*>(panel.grid()->cell(index));
        if (card && card->player())
            return true;
    }
    return false;
}

void closeAsTheExitDialogDoes()
{
    std::fprintf(stderr, "closing\n");
    std::fflush(stderr);
    WindowControl::instance().destroy();
}

} // namespace

extern "C" __attribute__((visibility("default"))) int velantis_module_main(const VelantisHostContext* context)
{
    const VelantisHostContext host = *context;
    velantis::MediaBackend::initialize();
    velantis::MediaEngine::setModulePath(QStringLiteral(VELANTIS_BIN_DIR "/data/media.so"));
    WindowControl::instance().initialize(static_cast<QWidget*>(host.window));
    WindowControl::instance().setPreventClose(true);

    auto* panel = new VideoHistoryPanel(std::function<void()>());
    host.attachContent(host.hostData, panel);
    const QString held = argument(host, QStringLiteral("--hold-media-thread"));
    if (!held.isEmpty()) {
        auto* player = new velantis::MediaPlayer(panel, velantis::MediaPlayer::Sound::Off);
        player->setFile(held);
        player->play();
    }
    host.firstFrameDrawn(host.hostData);

    const int closeAfterMs = argument(host, QStringLiteral("--close-after-ms")).toInt();
    auto* watch = new QTimer(panel);
    QObject::connect(watch, &QTimer::timeout, panel, [panel, watch, closeAfterMs, held] {
        if (!anyCardHasAPlayer(*panel) || (!held.isEmpty() && !velantis::test::mediaThreadWaitsInOpen()))
            return;
        watch->stop();
        QTimer::singleShot(closeAfterMs, panel, &closeAsTheExitDialogDoes);
    });
    watch->start(10);
    return 0;
}
