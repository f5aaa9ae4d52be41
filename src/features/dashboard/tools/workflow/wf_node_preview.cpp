/*
 * Shows a node's output in a framed preview section. sync() reads `outputBytes`: for a video node
 * it puts them in a WfInlinePlayer, otherwise in a WfPreviewPicture, and it hides the section when
 * there are no bytes. WfPreviewPicture hands the bytes to a ScaledPicture, keeps the decoded image
 * when `ready` fires, and resizes itself to the image's aspect ratio. look() reports which of
 * these states is on screen. The event filter on the frame emits tapped() for a left-button press
 * and release that ends inside the frame.
 */
#include "features/dashboard/tools/workflow/wf_node_preview.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_inline_player.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/colors.h"
#include "ui/scaled_picture.h"

namespace velantis {

namespace {

constexpr int kBrokenHeight = 80;
constexpr int kDecodingHeight = 120;
constexpr int kFramePadding = 4;

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Fast path: two arrays sharing the same data pointer and size hold the same bytes, so the
    // content comparison is skipped.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The frame's border in the node's colour.
class PreviewFrame final : public QWidget {
public:
    PreviewFrame(const QColor& color, QWidget* parent) : QWidget(parent), color_(color)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Colors::tint(color_, 0.3), 1));
        painter.setBrush(Qt::white);
        // Insetting by half a pixel puts the 1px pen on pixel centres, so the rounded border is
        // not clipped at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor color_;
};

} // namespace

// A picture fitted across its width and at most kMaxHeight high; its height follows the picture.
class WfPreviewPicture final : public QWidget {
public:
    explicit WfPreviewPicture(QWidget* parent)
        : QWidget(parent), picture_(new ScaledPicture(Qt::KeepAspectRatio, this))
    {
        // The widget starts at the decoding height until the first `ready` supplies an image.
        setFixedHeight(kDecodingHeight);
        connect(picture_, &ScaledPicture::ready, this, [this] {
            image_ = picture_->image();
            fitHeight();
            update();
        });
    }

    void setBytes(const QByteArray& bytes)
    {
        // Bytes that WfMediaKind flags are marked broken before any decoding starts, so look()
        // reports Broken for them at once.
        broken_ = WfMediaKind::isNonImageData(bytes);
        // Bytes without a picture's signature are not decoded at all.
        picture_->setBytes(broken_ ? QByteArray() : bytes, bound());
        fitHeight();
        update();
    }

    WfNodePreview::Look look() const
    {
        if (broken_)
            return WfNodePreview::Look::Broken;
        // Decoding is reported only while no image has been kept. Since setBytes does not clear
        // `image_`, the previous picture stays on screen while new bytes decode.
        if (picture_->isDecoding() && image_.isNull())
            return WfNodePreview::Look::Decoding;
        // Not decoding and no image covers a failed decode or empty bytes; both are drawn with the
        // broken icon.
        return image_.isNull() ? WfNodePreview::Look::Broken : WfNodePreview::Look::Picture;
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        picture_->setBound(bound());
        fitHeight();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const WfNodePreview::Look shown = look();
        if (shown == WfNodePreview::Look::Picture) {
            // The image is fitted inside the widget and centred. For example, a 400x200 image in a
            // 300x150 widget fills it exactly at 300x150.
            const QSizeF size = QSizeF(image_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            QPainterPath clip;
            clip.addRoundedRect(target, 8, 8);
            painter.setClipPath(clip);
            painter.drawImage(target, image_);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFFEEEEEE));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        if (shown == WfNodePreview::Look::Broken) {
            WfIcons::paint(painter, QStringLiteral("broken_image"),
                           QRectF(width() / 2.0 - 16, height() / 2.0 - 16, 32, 32),
                           QColor::fromRgba(WfPanelParts::kGrey));
        }
    }

private:
    QSize bound() const
    {
        // The decode bound uses the current width and at most kMaxHeight, passed through
        // ScaledPicture::deviceBound.
        return ScaledPicture::deviceBound(this, QSize(width(), WfNodePreview::kMaxHeight));
    }

    void fitHeight()
    {
        const WfNodePreview::Look shown = look();
        int height = kDecodingHeight;
        if (shown == WfNodePreview::Look::Broken)
            height = kBrokenHeight;
        else if (shown == WfNodePreview::Look::Picture && image_.width() > 0)
            height = std::clamp(int(double(width()) * image_.height() / image_.width()), 1,
                                WfNodePreview::kMaxHeight);
        setFixedHeight(height);
    }

    ScaledPicture* picture_;
    QImage image_;
    bool broken_ = false;
};

WfNodePreview::WfNodePreview(std::shared_ptr<WfNode> node, QWidget* parent)
    : QWidget(parent), node_(std::move(node))
{
    setObjectName(QStringLiteral("wfPreview"));
    frame_ = new PreviewFrame(node_->blueprint.color, this);
    frame_->setObjectName(QStringLiteral("wfPreviewFrame"));
    frame_->installEventFilter(this);
    auto* inside = new QVBoxLayout(frame_);
    inside->setContentsMargins(kFramePadding, kFramePadding, kFramePadding, kFramePadding);

    auto* caption = new QLabel(QStringLiteral("Nhấn ảnh để xem to hơn"), this);
    QFont italic = caption->font();
    italic.setPixelSize(10);
    italic.setItalic(true);
    caption->setFont(italic);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(WfPanelParts::kGrey));
    caption->setPalette(palette);
    caption->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(WfPanelParts::sectionTitle(QStringLiteral("XEM TRƯỚC"), this));
    layout->addWidget(frame_);
    layout->addWidget(caption);
}

void WfNodePreview::sync()
{
    const bool has = node_->outputBytes && !node_->outputBytes->isEmpty();
    setVisible(has);
    if (!has) {
        // Nothing to show: the player and its temporary file go now, not when the node is left.
        delete player_;
        player_ = nullptr;
        // The picture widget is kept for later reuse and is only emptied here.
        if (picture_)
            picture_->setBytes(QByteArray());
        return;
    }
    const QByteArray& bytes = *node_->outputBytes;
    if (WfMediaKind::isVideoNode(*node_)) {
        // The same bytes mean the same video, so the running player is kept and its playback is
        // not restarted by a sync.
        if (player_ && sameBytes(player_->videoBytes(), bytes))
            return;
        // A player takes its bytes once: a node run again plays its new video in a new player.
        delete player_;
        player_ = new WfInlinePlayer(bytes, frame_);
        player_->setObjectName(QStringLiteral("wfInlinePlayer"));
        frame_->layout()->addWidget(player_);
        player_->show();
        return;
    }
    // The picture widget is made the first time a non-video output arrives, then reused for every
    // later output.
    if (!picture_) {
        picture_ = new WfPreviewPicture(frame_);
        picture_->setObjectName(QStringLiteral("wfPreviewPicture"));
        frame_->layout()->addWidget(picture_);
        picture_->show();
    }
    picture_->setBytes(bytes);
}

WfNodePreview::Look WfNodePreview::look() const
{
    // A hidden section reports None whatever its children hold.
    if (isHidden())
        return Look::None;
    if (player_)
        return Look::Video;
    return picture_ ? picture_->look() : Look::None;
}

bool WfNodePreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame_) {
        if (event->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(event);
            // The tap fires only when the release lands inside the frame, so dragging off the
            // frame before releasing cancels it.
            if (release->button() == Qt::LeftButton && frame_->rect().contains(release->position().toPoint()))
                emit tapped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velantis
