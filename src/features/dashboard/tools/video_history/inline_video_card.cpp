#include "features/dashboard/tools/video_history/inline_video_card.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <utility>

#include "core/library/video_storage_service.h"
#include "core/theme/app_theme.h"
#include "platform/clock.h"
#include "platform/thread_priority.h"
#include "ui/app_button.h"
#include "ui/elided_label.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/text_styles.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {
constexpr QRgb kGoldLight = 0xFFE8C97A;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kPlaceholder = 0xFF2C2C2E;
constexpr int kRadius = 14;
// The info row: two lines of text beside (or over) three 30 px action icons 6 px apart.
constexpr int kInfoHeight = 64;
constexpr int kIcon = 30;
constexpr int kIconGap = 6;
constexpr int kIconsWidth = 3 * kIcon + 2 * kIconGap;
constexpr int kInfoMargin = 12;
// Below this the texts beside the icons would be cut to nothing but an ellipsis.
constexpr int kMinTextWidth = 60;
// With the icons under the texts: the two lines, a gap, the icons and a margin below them.
constexpr int kStackedInfoHeight = 56 + kIcon + 10;

QString text(const QVariantMap& video, const char* key)
{
    return video.value(QLatin1String(key)).toString();
}

// A small picture made once for a size and ratio, in device pixels, to be painted as a plain copy.
QImage layerImage(const QSize& size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The preview's shape: its top corners rounded as the card's, its foot square.
QPainterPath roundedTop(const QRectF& area, qreal radius)
{
    QPainterPath path;
    path.moveTo(area.left(), area.bottom());
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() - radius, area.top());
    path.arcTo(QRectF(area.right() - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right(), area.bottom());
    path.closeSubpath();
    return path;
}

// On a decoder thread: the thumbnail cropped to cover `size` device pixels, decoded at that size,
// with the preview's top corners cut out, so that the card paints it as a plain copy.
QImage previewPicture(const QString& file, const QSize& size, qreal ratio)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !size.isEmpty())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (image.isNull() || size.isEmpty())
        return image;
    const QSize read = image.size();
    image =
        image
            .copy(QRect(QPoint((read.width() - size.width()) / 2, (read.height() - size.height()) / 2), size))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPainterPath corners;
    corners.addRect(QRectF(image.rect()));
    painter.fillPath(corners.subtracted(roundedTop(QRectF(image.rect()), kRadius * ratio)), Qt::black);
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

// A card's icon button: its look (background and icon, per hover and press state) drawn once and
// copied, not laid out by a style sheet at each paint. The badges over the picture are painted again
// with each frame of the playing video.
class CardButton final : public QToolButton {
public:
    enum class Shape { Badge, Tinted };

    CardButton(QWidget* parent, const QString& name, Shape shape, QRgb tint, int side, int iconSide)
        : QToolButton(parent), shape_(shape), tint_(QColor::fromRgba(tint))
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(side, side);
        setIconSize(QSize(iconSide, iconSide));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int state = isDown() ? 2 : underMouse() ? 1 : 0;
        const qreal ratio = devicePixelRatioF();
        if (look_.isNull() || lookIcon_ != icon().cacheKey() || lookState_ != state ||
            look_.devicePixelRatio() != ratio) {
            look_ = layerImage(size(), ratio);
            QPainter painter(&look_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            if (shape_ == Shape::Badge) {
                painter.setBrush(QColor(0, 0, 0, state > 0 ? 160 : 115));
                painter.drawEllipse(QRectF(rect()));
            } else {
                QColor fill = tint_;
                fill.setAlpha(state == 2 ? 72 : state == 1 ? 46 : 20);
                painter.setBrush(fill);
                painter.drawRoundedRect(QRectF(rect()), 8, 8);
            }
            const QRect glyph(
                QPoint((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2), iconSize());
            icon().paint(&painter, glyph);
            lookIcon_ = icon().cacheKey();
            lookState_ = state;
        }
        QPainter(this).drawImage(QPointF(0, 0), look_);
    }

private:
    Shape shape_;
    QColor tint_;
    QImage look_;
    qint64 lookIcon_ = 0;
    int lookState_ = 0;
};

// Two threads for the cards' thumbnails: a screenful of cards decoding at once on threads of their
// own would take every core from the UI thread.
constexpr int kDecoderNice = 10;

QThreadPool& thumbnailDecoders()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

void paintPill(QPainter& painter, const QRectF& area, const QBrush& fill, const QString& label,
               const QFont& font)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter, label);
}

} // namespace

// What lies over the picture: the veil and play badge while paused, the pills and the title's band.
// It is painted again with each frame of the playing video and as the list scrolls: each part is
// drawn once (the veil and the band for every card of a size, the pills for this card) and copied
// after. Mouse events pass through to the card.
class InlineVideoCard::Overlay final : public QWidget {
public:
    // The title's shaded band at the foot and the row of pills at the top.
    static constexpr int kBand = 64;
    static constexpr int kPillsHeight = 8 + 22 + 2;
    static constexpr int kBadge = 48;

    explicit Overlay(InlineVideoCard* card) : QWidget(card), card_(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        if (!card_->isPlaying())
            painter.drawImage(QPointF(0, 0), veil(size(), ratio));
        painter.drawImage(QPointF(0, height() - kBand), band(width(), ratio));
        if (pills_.isNull() || pills_.size() != QSize(width(), kPillsHeight) * ratio ||
            pills_.devicePixelRatio() != ratio)
            pills_ = drawPills(ratio);
        painter.drawImage(QPointF(0, 0), pills_);
    }

public:
    // The veil and play badge of a paused card, alike on every card of a size.
    static QImage veil(const QSize& size, qreal ratio)
    {
        static QImage made;
        if (made.isNull() || made.size() != size * ratio || made.devicePixelRatio() != ratio) {
            made = layerImage(size, ratio);
            QPainter painter(&made);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(roundedTop(QRectF(QPointF(), size), kRadius), QColor(0, 0, 0, 51));
            painter.drawImage(QPoint((size.width() - kBadge) / 2, (size.height() - kBadge) / 2),
                              badge(ratio));
        }
        return made;
    }

    // The round play badge at the veil's centre, alike at every size of card.
    static QImage badge(qreal ratio)
    {
        static QImage made;
        if (made.isNull() || made.devicePixelRatio() != ratio) {
            made = layerImage(QSize(kBadge, kBadge), ratio);
            QPainter painter(&made);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF area(0, 0, kBadge, kBadge);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 110));
            painter.drawEllipse(area);
            IconFont::paint(painter, Glyph::kPlayArrow, area.adjusted(10, 10, -10, -10), Qt::white);
        }
        return made;
    }

    // The shade under the title, alike on every card of a width.
    static QImage band(int width, qreal ratio)
    {
        static QImage made;
        if (made.isNull() || made.size() != QSize(width, kBand) * ratio || made.devicePixelRatio() != ratio) {
            made = layerImage(QSize(width, kBand), ratio);
            QPainter painter(&made);
            QLinearGradient shade(0, 0, 0, kBand);
            shade.setColorAt(0, QColor(0, 0, 0, 0));
            shade.setColorAt(1, QColor(0, 0, 0, 179));
            painter.fillRect(QRectF(0, 0, width, kBand), shade);
        }
        return made;
    }

private:
    QImage drawPills(qreal ratio) const
    {
        QImage made = layerImage(QSize(width(), kPillsHeight), ratio);
        QPainter painter(&made);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont pillFont = font();
        pillFont.setPixelSize(11);
        pillFont.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(pillFont);
        const QString position = QStringLiteral("#") + QString::number(card_->index() + 1);
        const QRectF left(8, 8, metrics.horizontalAdvance(position) + 16, 22);
        QLinearGradient gold(left.topLeft(), left.topRight());
        gold.setColorAt(0, QColor::fromRgba(AppTheme::kPrimary));
        gold.setColorAt(1, QColor::fromRgba(kGoldLight));
        paintPill(painter, left, gold, position, pillFont);
        const QString size = sizeLabel();
        const qreal sizeWidth = metrics.horizontalAdvance(size) + 16;
        paintPill(painter, QRectF(width() - 8 - sizeWidth, 8, sizeWidth, 22), QColor::fromRgba(kGreen), size,
                  pillFont);
        return made;
    }

    QString sizeLabel() const
    {
        const QString size = text(card_->state_->video(), "size_mb");
        return (size.isEmpty() ? QStringLiteral("0") : size) + QStringLiteral(" MB");
    }

public:
    // The pills name the card's position and size: drawn again for another video.
    void forgetPills()
    {
        pills_ = QImage();
        update();
    }

private:
    InlineVideoCard* card_;
    QImage pills_;
};

InlineVideoCard::InlineVideoCard(QVariantMap entry, int position, std::function<void()> deleted,
                                 QWidget* parent)
    : QWidget(parent), state_(new InlineVideoCardState(std::move(entry), position, std::move(deleted), this)),
      overlay_(new Overlay(this)), title_(new ElidedLabel(2, this)),
      sound_(new CardButton(this, QStringLiteral("cardSound"), CardButton::Shape::Badge, 0, 32, 18)),
      fullScreen_(
          new CardButton(this, QStringLiteral("cardFullScreen"), CardButton::Shape::Badge, 0, 32, 18)),
      links_(new QLabel(this)), age_(new QLabel(this))
{
    setObjectName(QStringLiteral("inlineVideoCard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    title_->setObjectName(QStringLiteral("cardTitle"));
    TextStyles::apply(title_, 13, QFont::DemiBold, Qt::white);
    title_->setColor(Qt::white);
    fullScreen_->setIcon(IconFont::icon(Glyph::kFullscreen, Qt::white, 18));
    fullScreen_->setToolTip(QStringLiteral("Toàn màn hình"));
    connect(sound_, &QToolButton::clicked, state_, &InlineVideoCardState::toggleMute);
    connect(fullScreen_, &QToolButton::clicked, this, [this] { openFullScreen(); });

    links_->setObjectName(QStringLiteral("cardLinks"));
    TextStyles::apply(links_, 12, QFont::Medium, QColor::fromRgba(AppTheme::kText));
    links_->setMinimumWidth(0);
    links_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    age_->setObjectName(QStringLiteral("cardAge"));
    TextStyles::apply(age_, 11, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    showTexts();

    view_ = buildActionIcon(Glyph::kVisibility, TextStyles::kGrey, QStringLiteral("cardView"),
                            [this] { openFullScreen(); });
    download_ = buildActionIcon(Glyph::kFileDownload, AppTheme::kPrimary, QStringLiteral("cardDownload"),
                                [this] { openFullScreen(); });
    delete_ = buildActionIcon(Glyph::kDelete, InlineVideoCardState::kDeleteRed, QStringLiteral("cardDelete"),
                              [this] { confirmDelete(); });

    connect(state_, &InlineVideoCardState::playerChanged, this, &InlineVideoCard::showPlayer);
    connect(state_, &InlineVideoCardState::changed, this, &InlineVideoCard::sync);
    sync();
    loadThumbnailWhenSized();
}

void InlineVideoCard::bind(QVariantMap entry, int position, std::function<void()> deleted)
{
    // A tap of the video shown before toggles nothing of this one.
    ++taps_;
    afterDoubleClick_ = false;
    state_->bind(std::move(entry), position, std::move(deleted));
    thumbnail_ = QImage();
    thumbnailSize_ = QSize();
    showTexts();
    layOut();
    overlay_->forgetPills();
    update();
    loadThumbnailWhenSized();
}

void InlineVideoCard::showTexts()
{
    const QVariantMap& video = state_->video();
    title_->setText(titleOf(video));
    const bool linked = !linksOf(video).isEmpty();
    QPalette palette = links_->palette();
    palette.setColor(QPalette::WindowText,
                     QColor::fromRgba(linked ? AppTheme::kText : TextStyles::kLightGrey));
    links_->setPalette(palette);
    const QDateTime created =
        QDateTime::fromMSecsSinceEpoch(qint64(video.value(QStringLiteral("created_at")).toDouble() * 1000.0));
    age_->setText(formatTimeAgo(created, Clock::instance().now()));
}

void InlineVideoCard::loadThumbnailWhenSized()
{
    // By the next turn the card has its size (the grid places a card as it makes or rebinds it); a
    // later resize reads it again.
    QMetaObject::invokeMethod(
        this,
        [this, binding = state_->binding()] {
            if (binding == state_->binding() && thumbnailSize_.isEmpty() && !previewRect().isEmpty())
                loadThumbnail();
        },
        Qt::QueuedConnection);
}

bool InlineVideoCard::stillBound(const QPointer<InlineVideoCard>& card, quint64 binding)
{
    return card && card->state_->binding() == binding;
}

bool InlineVideoCard::prepareLooks(qreal ratio, int step)
{
    // The first use of a face or of an icon size loads a font engine, a millisecond or more each.
    const struct {
        int pixelSize;
        QFont::Weight weight;
    } faces[] = {{11, QFont::DemiBold}, {13, QFont::DemiBold}, {12, QFont::Medium}, {11, QFont::Normal}};
    constexpr int kIconSteps = 3;
    if (step < 0 || step >= kIconSteps + int(std::size(faces)))
        return false;
    if (step == 0)
        Overlay::badge(ratio);
    if (step == 1) {
        IconFont::icon(Glyph::kVideoLibrary, QColor(255, 255, 255, 60), 48);
        IconFont::icon(Glyph::kFullscreen, Qt::white, 18);
        IconFont::icon(Glyph::kVolumeOff, Qt::white, 18);
    }
    if (step == 2) {
        IconFont::icon(Glyph::kVisibility, QColor::fromRgba(TextStyles::kGrey), 16);
        IconFont::icon(Glyph::kFileDownload, QColor::fromRgba(AppTheme::kPrimary), 16);
        IconFont::icon(Glyph::kDelete, QColor::fromRgba(InlineVideoCardState::kDeleteRed), 16);
    }
    if (step >= kIconSteps) {
        // The face's digits and letters put in the glyph caches.
        const auto& [pixelSize, weight] = faces[step - kIconSteps];
        QImage scratch = layerImage(QSize(160, 24), ratio);
        QPainter painter(&scratch);
        QFont face = QApplication::font();
        face.setPixelSize(pixelSize);
        face.setWeight(weight);
        painter.setFont(face);
        painter.drawText(QPointF(0, 16), QStringLiteral("#0123456789 MB. phút giờ ngày trước Mẫu"));
    }
    return step + 1 < kIconSteps + int(std::size(faces));
}

void InlineVideoCard::prepareVeil(const QSize& cardSize, qreal ratio)
{
    const QSize preview(cardSize.width(), cardSize.height() - infoHeight(cardSize.width()));
    if (!preview.isEmpty())
        Overlay::veil(preview, ratio);
}

QString InlineVideoCard::formatTimeAgo(const QDateTime& time, const QDateTime& now)
{
    const qint64 micros = time.msecsTo(now) * 1000;
    const qint64 minutes = micros / 60'000'000;
    if (minutes < 1)
        return QStringLiteral("Vừa xong");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" phút trước");
    const qint64 hours = micros / 3'600'000'000LL;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" giờ trước");
    return QString::number(micros / 86'400'000'000LL) + QStringLiteral(" ngày trước");
}

QString InlineVideoCard::titleOf(const QVariantMap& video)
{
    const QString clothing = text(video, "clothing_vi");
    if (!clothing.isEmpty())
        return clothing;
    return QStringLiteral("Video #") + text(video, "video_id").left(8);
}

QString InlineVideoCard::linksOf(const QVariantMap& video)
{
    QStringList parts;
    for (const char* key : {"model_name", "background_name"})
        if (const QString part = text(video, key); !part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(" • "));
}

QToolButton* InlineVideoCard::buildActionIcon(char16_t icon, QRgb color, const QString& name,
                                              std::function<void()> action)
{
    auto* button = new CardButton(this, name, CardButton::Shape::Tinted, color, kIcon, 16);
    button->setIcon(IconFont::icon(icon, QColor::fromRgba(color), 16));
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

int InlineVideoCard::infoHeight(int width)
{
    const int besideIcons = width - 2 * kInfoMargin - kIconsWidth - 8;
    return besideIcons < kMinTextWidth ? kStackedInfoHeight : kInfoHeight;
}

QRect InlineVideoCard::previewRect() const
{
    return QRect(0, 0, width(), std::max(0, height() - infoHeight(width())));
}

QCoro::Task<void> InlineVideoCard::loadThumbnail()
{
    const QPointer<InlineVideoCard> self(this);
    const quint64 binding = state_->binding();
    const std::optional<QString> path =
        co_await VideoStorageService::instance().getThumbnailPath(text(state_->video(), "video_id"));
    if (!stillBound(self, binding) || !path)
        co_return;
    // Decoded off the UI thread, at the preview's size: a full-size picture takes longer than a frame,
    // and one at another size would be scaled at every paint.
    const qreal ratio = devicePixelRatioF();
    const QSize size = previewRect().size() * ratio;
    thumbnailSize_ = size;
    auto image = std::make_shared<QImage>();
    // Named: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    std::function<void()> decode = [image, file = *path, size, ratio] {
        // Below the UI thread, on a busy machine too: Qt's thread priorities do nothing for ordinary
        // threads here, a nice value does.
        setThisThreadNice(kDecoderNice);
        *image = previewPicture(file, size, ratio);
    };
    try {
        co_await WorkerThread::run(std::move(decode), thumbnailDecoders());
    } catch (...) {
        co_return; // the dark placeholder stays
    }
    // A later size, or another video, asked for another picture meanwhile.
    if (!stillBound(self, binding) || size != thumbnailSize_)
        co_return;
    thumbnail_ = *image;
    update();
}

void InlineVideoCard::showPlayer()
{
    if (videoController_) {
        videoController_->hide();
        videoController_->deleteLater();
        videoController_ = nullptr;
    }
    MediaPlayer* player = state_->player();
    if (!player)
        return;
    videoController_ = new MediaPlayerView(this);
    videoController_->setObjectName(QStringLiteral("cardVideo"));
    videoController_->setFit(MediaPlayerView::Fit::Contain);
    videoController_->setCornerRadius(kRadius);
    videoController_->setPlayer(player);
    videoController_->setGeometry(previewRect());
    videoController_->show();
}

QCoro::Task<void> InlineVideoCard::tapped(quint64 tap)
{
    // A second tap soon after makes a double tap, which opens the preview instead.
    const QPointer<InlineVideoCard> self(this);
    const quint64 binding = state_->binding();
    co_await Clock::instance().delay(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    if (stillBound(self, binding) && tap == taps_)
        togglePlay();
}

void InlineVideoCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !previewRect().contains(event->position().toPoint()))
        return;
    if (afterDoubleClick_) {
        afterDoubleClick_ = false;
        return;
    }
    tapped(++taps_);
}

void InlineVideoCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !previewRect().contains(event->position().toPoint()))
        return;
    ++taps_;
    afterDoubleClick_ = true;
    openFullScreen();
}

void InlineVideoCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A card hidden itself has left the grid's range: it is dropped or waits to show another video,
    // and plays nothing meanwhile.
    if (isHidden())
        state_->leaveRange();
    else
        state_->setHidden(true);
}

void InlineVideoCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    state_->setHidden(false);
}

void InlineVideoCard::sync()
{
    const bool playing = state_->isPlaying;
    const bool muted = state_->isMuted;
    sound_->setVisible(playing);
    fullScreen_->setVisible(playing);
    sound_->setIcon(IconFont::icon(muted ? Glyph::kVolumeOff : Glyph::kVolumeUp, Qt::white, 18));
    sound_->setToolTip(muted ? QStringLiteral("Bật tiếng") : QStringLiteral("Tắt tiếng"));
    overlay_->raise();
    title_->raise();
    sound_->raise();
    fullScreen_->raise();
    overlay_->update();
}

void InlineVideoCard::resizeEvent(QResizeEvent*)
{
    layOut();
}

void InlineVideoCard::layOut()
{
    const QRect preview = previewRect();
    if (!preview.isEmpty() && preview.size() * devicePixelRatioF() != thumbnailSize_)
        loadThumbnail();
    if (videoController_)
        videoController_->setGeometry(preview);
    overlay_->setGeometry(preview);
    const int titleHeight = title_->heightForWidth(preview.width() - 20);
    title_->setGeometry(10, preview.bottom() - 8 - titleHeight, preview.width() - 20, titleHeight);
    sound_->move(preview.right() - 8 - sound_->width(), preview.bottom() - 44 - sound_->height());
    fullScreen_->move(8, preview.bottom() - 44 - fullScreen_->height());

    const int infoTop = preview.bottom() + 1;
    const bool stacked = infoHeight(width()) != kInfoHeight;
    const int textWidth = std::max(0, width() - 2 * kInfoMargin - (stacked ? 0 : kIconsWidth + 8));
    links_->setGeometry(kInfoMargin, infoTop + 12, textWidth, 18);
    const QString links = linksOf(state_->video());
    links_->setText(links_->fontMetrics().elidedText(
        links.isEmpty() ? QStringLiteral("Không có liên kết") : links, Qt::ElideRight, textWidth));
    age_->setGeometry(kInfoMargin, infoTop + 34, textWidth, 16);
    int x = width() - kInfoMargin - kIconsWidth;
    const int iconsTop = stacked ? infoTop + 56 : infoTop + (kInfoHeight - kIcon) / 2;
    for (QToolButton* button : {view_, download_, delete_}) {
        button->move(x, iconsTop);
        x += kIcon + kIconGap;
    }
}

void InlineVideoCard::paintEvent(QPaintEvent* event)
{
    QRegion drawn = event->region();
    if (videoController_ && videoController_->isVisible()) {
        // The video view paints all of its area but its rounded corners: nothing of the card shows
        // there, and a new frame paints nothing here.
        const QRect view = videoController_->geometry();
        drawn -=
            QRegion(view.adjusted(kRadius, 0, -kRadius, 0)) + QRegion(view.adjusted(0, kRadius, 0, -kRadius));
    }
    if (drawn.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRegion(drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(TextStyles::kDivider), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, kRadius, kRadius);

    if (videoController_)
        return;
    const QRect preview = previewRect();
    if (!thumbnail_.isNull() && thumbnail_.size() == preview.size() * thumbnail_.devicePixelRatio()) {
        // Made at this size with its corners cut (previewPicture): a plain copy.
        painter.drawImage(preview.topLeft(), thumbnail_);
        return;
    }
    const QPainterPath shape = roundedTop(preview, kRadius);
    if (!thumbnail_.isNull()) {
        // The card has been resized since the thumbnail was made.
        painter.setClipPath(shape, Qt::IntersectClip);
        const QSize scaled = thumbnail_.deviceIndependentSize().toSize().scaled(
            preview.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(preview.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.drawImage(target, thumbnail_);
        return;
    }
    painter.fillPath(shape, QColor::fromRgba(kPlaceholder));
    IconFont::icon(Glyph::kVideoLibrary, QColor(255, 255, 255, 60), 48)
        .paint(&painter, QRect(preview.center() - QPoint(24, 24), QSize(48, 48)));
}

} // namespace velantis
