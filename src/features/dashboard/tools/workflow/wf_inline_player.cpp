#include "features/dashboard/tools/workflow/wf_inline_player.h"

namespace velantis {

WfInlinePlayer::WfInlinePlayer(QByteArray videoBytes, QWidget* parent)
    : QWidget(parent), videoBytes_(std::move(videoBytes))
{
    setFixedHeight(180);
}

WfInlinePlayer::~WfInlinePlayer() = default;

} // namespace velantis
