/*
 * Builds a layer that covers the whole window, with a card placed under the bell. The constructor
 * fills a scrolling list, either one row per notification with dividers between them or an empty
 * state. It stacks the header, a full-width divider and the scroll area in the card, installs
 * event filters on the window and the card, and then places the card. place sizes the layer to the
 * window and positions the card, capping its height. The filter re-places on window resize and
 * consumes presses on the card, so mousePressEvent only sees presses outside the card and answers
 * with closeRequested. paintEvent draws the card's shadow and white shape on the layer.
 */
#include "features/dashboard/notification_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/network_image.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {
// Used both for the card's corner radius and for the shadow's radius, so the two outlines match.
constexpr int kRadius = 14;
// Dividers between notifications start 54 pixels in; the divider under the header uses indent 0.
constexpr int kDividerIndent = 54;

class Divider final : public QWidget {
public:
    Divider(int indent, QWidget* parent) : QWidget(parent), indent_(indent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A 1-pixel line in the border colour, running from the indent to the right edge.
        QPainter(this).fillRect(QRect(indent_, 0, width() - indent_, 1), QColor::fromRgba(AppTheme::kBorder));
    }

private:
    int indent_;
};

AppButton* iconButton(char16_t glyph, const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new AppButton(QString(), AppButton::Style::Text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setCompact(true);
    button->setHorizontalPadding(6);
    button->setIconPainter(
        [glyph](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, glyph, area, QColor::fromRgba(TextStyles::kGrey));
        },
        20);
    return button;
}

QLabel* textLabel(const QString& text, int size, int weight, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text, so any markup in a notification's title or body is shown as written rather than
    // rendered.
    label->setTextFormat(Qt::PlainText);
    TextStyles::apply(label, size, weight, QColor::fromRgba(color));
    return label;
}

} // namespace

NotificationPanel::NotificationPanel(QWidget* window, const QRect& bell,
                                     const QList<QVariantMap>& notifications, const QDateTime& now)
    : QWidget(window), bell_(bell), card_(new QWidget(this)),
      shadow_(kRadius, 24, QColor(0, 0, 0, 60), {0, 8})
{
    setObjectName(QStringLiteral("notificationPanel"));
    card_->setObjectName(QStringLiteral("notificationCard"));
    // The card paints no styled background of its own; its shadow and white rounded shape come
    // from the layer's paintEvent.
    card_->setAttribute(Qt::WA_StyledBackground, false);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("notificationList"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    if (notifications.isEmpty()) {
        list->addWidget(buildEmpty());
    } else {
        // Dividers go only between rows: n notifications give n - 1 dividers.
        for (qsizetype i = 0; i < notifications.size(); ++i) {
            if (i > 0)
                list->addWidget(new Divider(kDividerIndent, content));
            list->addWidget(buildItem(notifications.at(i), now));
        }
    }
    scroll_ = new QScrollArea(card_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The list's width follows the viewport and horizontal scrolling is off, so long text wraps
    // instead of scrolling sideways.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll_);
    scroll_->setWidget(content);
    // The viewport and the list are transparent so that the white card painted by the layer shows
    // through.
    scroll_->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 4, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new Divider(0, card_));
    // Stretch 1 gives the scroll area whatever height remains once place has capped the card.
    layout->addWidget(scroll_, 1);

    // The window filter catches resizes and the card filter catches presses. place runs last
    // because it reads the size hints of the finished layouts.
    window->installEventFilter(this);
    card_->installEventFilter(this);
    place();
}

QWidget* NotificationPanel::buildHeader()
{
    auto* header = new QWidget(card_);
    auto* title = textLabel(QStringLiteral("Thông báo"), 15, QFont::Bold, AppTheme::kText, header);
    title->setWordWrap(false);
    refresh_ =
        iconButton(Glyph::kRefresh, QStringLiteral("notificationRefresh"), QStringLiteral("Làm mới"), header);
    close_ = iconButton(Glyph::kClose, QStringLiteral("notificationClose"), QStringLiteral("Đóng"), header);
    connect(refresh_, &AppButton::clicked, this, &NotificationPanel::refreshRequested);
    connect(close_, &AppButton::clicked, this, &NotificationPanel::closeRequested);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(new GlyphBadge(Glyph::kNotifications, QColor::fromRgba(AppTheme::kPrimary),
                                  Qt::transparent, 22, 20, 0, header));
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(refresh_);
    row->addWidget(close_);
    return header;
}

QWidget* NotificationPanel::buildEmpty()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("notificationEmpty"));
    // Only the empty-state glyph is faded, to 0.6 alpha; the text below keeps the full colour.
    QColor faint = QColor::fromRgba(TextStyles::kLightGrey);
    faint.setAlphaF(0.6f);
    auto* text =
        textLabel(QStringLiteral("Không có thông báo"), 13, QFont::Normal, TextStyles::kLightGrey, empty);
    text->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(24, 36, 24, 36);
    layout->setSpacing(10);
    layout->addWidget(new GlyphBadge(Glyph::kNotificationsNone, faint, Qt::transparent, 40, 40, 0, empty), 0,
                      Qt::AlignHCenter);
    layout->addWidget(text);
    return empty;
}

QWidget* NotificationPanel::buildItem(const QVariantMap& notification, const QDateTime& now)
{
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("notificationItem"));
    QColor lightGold = QColor::fromRgba(AppTheme::kPrimary);
    lightGold.setAlphaF(0.15f);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* title = textLabel(notification.value(QStringLiteral("title")).toString(), 13, QFont::Bold,
                            AppTheme::kText, item);
    title->setObjectName(QStringLiteral("notificationTitle"));
    auto* body = textLabel(notification.value(QStringLiteral("body")).toString(), 12, QFont::Normal,
                           TextStyles::kGrey, item);
    body->setObjectName(QStringLiteral("notificationBody"));
    column->addWidget(title);
    column->addSpacing(2);
    column->addWidget(body);
    const QVariant imageUrl = notification.value(QStringLiteral("imageUrl"));
    // A picture is added only for a non-empty string value; any other type is ignored.
    if (imageUrl.typeId() == QMetaType::QString && !imageUrl.toString().isEmpty()) {
        auto* picture = new NetworkImage(item);
        picture->setObjectName(QStringLiteral("notificationPicture"));
        picture->setFixedSize(kPictureWidth, kPictureHeight);
        picture->setCornerRadius(6);
        column->addSpacing(6);
        column->addWidget(picture);
        // A picture that cannot be loaded takes no room.
        connect(picture, &NetworkImage::statusChanged, picture, [picture](NetworkImage::Status status) {
            if (status == NetworkImage::Status::Failed)
                picture->hide();
        });
        // The status handler is connected before the load starts, so no status change is missed.
        picture->setUrl(QUrl(imageUrl.toString()));
    }
    const QString when = formatNotifTime(notification.value(QStringLiteral("createdAt")), now);
    auto* time = textLabel(when, 10, QFont::Normal, TextStyles::kLightGrey, item);
    time->setObjectName(QStringLiteral("notificationTime"));
    column->addSpacing(4);
    column->addWidget(time);

    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(12, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(
        new GlyphBadge(Glyph::kCampaign, QColor::fromRgba(AppTheme::kPrimary), lightGold, 32, 18, 8, item), 0,
        Qt::AlignTop);
    row->addLayout(column, 1);
    return item;
}

QString NotificationPanel::formatNotifTime(const QVariant& createdAt, const QDateTime& now)
{
    // A missing or null value gives the empty string, and the row shows no time text.
    if (!createdAt.isValid() || createdAt.isNull())
        return {};
    QDateTime time;
    // A QDateTime value is used as it is. Anything else is read as ISO text with milliseconds
    // after trimming, and text that does not parse gives "".
    if (createdAt.typeId() == QMetaType::QDateTime)
        time = createdAt.toDateTime();
    else
        time = QDateTime::fromString(createdAt.toString().trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    // Integer division truncates toward zero. A time 2 hours in the future gives -120 minutes,
    // which is below 1, so it shows "Vừa xong".
    const qint64 elapsedMs = time.msecsTo(now);
    const qint64 minutes = elapsedMs / 60'000;
    if (minutes < 1)
        return QStringLiteral("Vừa xong");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" phút trước");
    // Each unit is counted from the full elapsed time. 90 minutes gives 1 hour, 25 hours gives 1
    // day, and 7 days or more falls through to the date.
    const qint64 hours = elapsedMs / 3'600'000;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" giờ trước");
    const qint64 days = elapsedMs / 86'400'000;
    if (days < 7)
        return QString::number(days) + QStringLiteral(" ngày trước");
    // The date as the value carries it: a stored time is in UTC, a text keeps its own offset's day.
    const QDate date = time.timeSpec() == Qt::LocalTime ? time.date() : time.toUTC().date();
    // No leading zeros: day 5 of month 3 prints "5/3/" followed by the year.
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

void NotificationPanel::place()
{
    QWidget* window = parentWidget();
    // The layer spans the whole window, so every press outside the card reaches it.
    setGeometry(window->rect());
    card_->adjustSize();
    // Takes the card's layout hint and swaps the scroll area's own hint for the list's full hint.
    // The result is the height needed to show every row without scrolling, and it is then capped
    // at kMaxHeight.
    const int contentHeight = card_->layout()->sizeHint().height() - scroll_->sizeHint().height() +
                              scroll_->widget()->sizeHint().height();
    const int height = qMin(kMaxHeight, contentHeight);
    // Left edge at the bell's right edge − 280, kept inside the window.
    int left = bell_.right() + 1 - 280;
    left = qBound(8, left, qMax(8, window->width() - kWidth - 8));
    // The card's top sits 8 pixels below the bell's exclusive bottom edge.
    card_->setGeometry(left, bell_.bottom() + 1 + 8, kWidth, height);
}

bool NotificationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is not consumed; the window still handles it normally.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // Presses on the card stay on it: only those outside close the panel.
    if (watched == card_ && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

void NotificationPanel::mousePressEvent(QMouseEvent* event)
{
    // Only presses outside the card reach the layer.
    event->accept();
    // Accepted, so the press does not propagate further to the window.
    emit closeRequested();
}

void NotificationPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // card_ is a child of this layer, so its geometry is already in layer coordinates and the
    // shadow and shape line up with it.
    const QRectF box = QRectF(card_->geometry());
    shadow_.paint(painter, box);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, Qt::white);
}

} // namespace velantis
