/*
 * Builds, places and removes the message bars shown over a window. open() dismisses the bar
 * already showing, creates the new one as a direct child of the window, places and shows it and,
 * unless it is persistent, starts a single-shot timer that dismisses it. The constructor lays out
 * an optional glyph, the wrapping label, an optional action button and, for persistent bars, a
 * close button. lookOf() gives each kind its colour, glyph, text size, corner radius and edge
 * margin. The bar filters events of its window and of the clearOf widget, so that resizes, moves
 * and visibility changes run place() again.
 */
#include "ui/snack_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/overlay_layer.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kMaxWidth = 560;
constexpr int kIconSize = 20;
constexpr int kCloseSize = 32;
// Between a floating bar and the widget it keeps clear of.
constexpr int kClearGap = 8;

// Per-kind drawing values; radius is used only by floating bars, and margin only by floating bars
// in place().
struct Look {
    QRgb background;
    char16_t glyph; // 0: none
    int textSize;
    int radius;
    int margin; // between a floating bar and the window's edges
};

Look lookOf(SnackBar::Kind kind)
{
    // Neutral leaves the switch and takes the default dark look after it.
    switch (kind) {
    case SnackBar::Kind::Success:
        return {0xFF2E7D32, Glyph::kCheckCircle, 14, 12, 24};
    case SnackBar::Kind::Failure:
        return {0xFFC62828, Glyph::kErrorOutline, 14, 12, 24};
    case SnackBar::Kind::Green:
        return {0xFF4CAF50, 0, 14, 10, 24};
    case SnackBar::Kind::Red:
        return {0xFFE53935, 0, 14, 10, 24};
    case SnackBar::Kind::Gold:
        return {AppTheme::kPrimary, 0, 14, 10, 24};
    case SnackBar::Kind::Charcoal:
        return {AppTheme::kText, 0, 14, 10, 24};
    case SnackBar::Kind::Midnight:
        return {0xFF1E1E2E, 0, 13, 10, 16};
    case SnackBar::Kind::Grey:
        // Dark enough for white text to read well.
        return {0xFF757575, 0, 14, 10, 24};
    case SnackBar::Kind::Neutral:
        break;
    }
    return {0xFF323232, 0, 14, 10, 24};
}

// A fixed square that paints one icon-font glyph in white.
class SnackIcon final : public QWidget {
public:
    SnackIcon(char16_t glyph, QWidget* parent) : QWidget(parent), glyph_(glyph)
    {
        setFixedSize(kIconSize, kIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        IconFont::paint(painter, glyph_, QRectF(rect()), Qt::white);
    }

private:
    char16_t glyph_;
};

// Draws a translucent white disc behind its glyph while hovered or focused.
class CloseButton final : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(kCloseSize, kCloseSize);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Đóng"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 40));
            painter.drawEllipse(QRectF(rect()));
        }
        // A 7-pixel inset on each side of the 32-pixel button leaves an 18-pixel glyph.
        IconFont::paint(painter, Glyph::kClose, QRectF(rect()).adjusted(7, 7, -7, -7), Qt::white);
    }
};

} // namespace

SnackBar::SnackBar(QWidget* window, const QString& text, Options options)
    : QFrame(window), kind_(options.kind), fullWidth_(options.fullWidth), persistent_(options.persistent),
      label_(new QLabel(text, this)), clearOf_(options.clearOf)
{
    const Look look = lookOf(kind_);
    setObjectName(QStringLiteral("snackBar"));
    label_->setObjectName(QStringLiteral("snackBarText"));
    label_->setWordWrap(true);
    TextStyles::apply(label_, look.textSize, QFont::Medium, Qt::white);

    // A trailing button sits near the right edge, so the right margin shrinks from 20 to 8.
    const bool trailing = !options.action.label.isEmpty() || persistent_;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, trailing ? 8 : 20, 12);
    layout->setSpacing(12);
    if (look.glyph)
        layout->addWidget(new SnackIcon(look.glyph, this), 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1);
    if (!options.action.label.isEmpty()) {
        action_ = new AppButton(options.action.label, AppButton::Style::Text, this);
        action_->setObjectName(QStringLiteral("snackBarAction"));
        action_->setCompact(true);
        action_->setLabelColor(Qt::white);
        action_->setLabelWeight(QFont::Bold);
        connect(action_, &AppButton::clicked, this,
                [this, onTriggered = std::move(options.action.onTriggered)] {
                    dismiss();
                    if (onTriggered)
                        onTriggered();
                });
        layout->addWidget(action_, 0, Qt::AlignVCenter);
    }
    if (persistent_) {
        auto* close = new CloseButton(this);
        close->setObjectName(QStringLiteral("snackBarClose"));
        connect(close, &QAbstractButton::clicked, this, &SnackBar::dismiss);
        layout->addWidget(close, 0, Qt::AlignVCenter);
        close_ = close;
    }
    // Watching the window keeps the bar placed on resize; clearOf_ is a QPointer, so a deleted
    // widget becomes null.
    window->installEventFilter(this);
    if (clearOf_)
        clearOf_->installEventFilter(this);
}

SnackBar* SnackBar::open(QWidget* context, const QString& text, Options options)
{
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    // At most one bar per window stays shown after a new one opens.
    if (SnackBar* previous = current(window))
        previous->dismiss();
    // Read before `options` is moved into the constructor.
    const std::chrono::milliseconds duration = options.duration;
    auto* bar = new SnackBar(window, text, std::move(options));
    // The bar is sized and positioned before it is shown, so it never appears at a stale spot.
    bar->place();
    bar->show();
    OverlayLayer::place(bar, OverlayLayer::Level::Snack);
    if (!bar->persistent_) {
        // The timer is a child of the bar and dies with it, so it cannot fire on a deleted bar.
        auto* timer = new QTimer(bar);
        timer->setObjectName(QStringLiteral("snackBarTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, bar, &SnackBar::dismiss);
        timer->start(duration);
    }
    return bar;
}

SnackBar* SnackBar::open(QWidget* context, const QString& text, Kind kind, Action action,
                         std::chrono::milliseconds duration)
{
    Options options;
    options.kind = kind;
    options.duration = duration;
    options.action = std::move(action);
    return open(context, text, std::move(options));
}

SnackBar* SnackBar::showSuccess(QWidget* context, const QString& text)
{
    return open(context, text, Kind::Success);
}

SnackBar* SnackBar::showFailure(QWidget* context, const QString& text)
{
    return open(context, text, Kind::Failure);
}

SnackBar* SnackBar::current(const QWidget* context)
{
    if (!context)
        return nullptr;
    // Direct children only, the way open() creates bars on the window.
    const QList<SnackBar*> bars = context->window()->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly);
    for (SnackBar* bar : bars) {
        if (bar->isVisible() || !bar->isHidden())
            return bar;
    }
    return nullptr;
}

QColor SnackBar::colorOf(Kind kind)
{
    return QColor::fromRgba(lookOf(kind).background);
}

QString SnackBar::text() const
{
    return label_->text();
}

// Deletion is deferred to the event loop, so the action lambda and the event filter can return
// through this object.
void SnackBar::dismiss()
{
    hide();
    deleteLater();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // A move, resize, show or hide of clearOf_ changes the lowest edge the bar may reach.
    if (watched == clearOf_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
            place();
    }
    // Returns the base result, so the watched widgets still receive every event.
    return QFrame::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = colorOf(kind_);
    // A full-width bar is a plain rectangle; only a floating one is rounded.
    if (fullWidth_) {
        painter.fillRect(rect(), background);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const int radius = lookOf(kind_).radius;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, background);
}

void SnackBar::place()
{
    QWidget* window = parentWidget();
    const int margin = fullWidth_ ? 0 : lookOf(kind_).margin;
    // Example: a floating Neutral bar in a 1000-wide window has margin 24 and width min(560, 952)
    // = 560, centred at x 220; in a 220-wide window 172 is raised to the 200 floor.
    const int width = fullWidth_ ? window->width() : std::min(kMaxWidth, window->width() - 2 * margin);
    setFixedWidth(std::max(width, 200));
    // The word-wrapping label makes the layout's height depend on width; sizeHint() is the
    // fallback when no height is given for the width.
    const int height =
        heightForWidth(this->width()) > 0 ? heightForWidth(this->width()) : sizeHint().height();
    resize(this->width(), height);
    int bottom = window->height() - margin;
    // Example: window height 800 and margin 24 give bottom 776; a shown clearOf_ whose top is at y
    // 700 lowers it to 692, and the bar's top is at 692 minus its height.
    if (clearOf_ && !fullWidth_ && clearOf_->isVisible())
        bottom = std::min(bottom, clearOf_->mapTo(window, QPoint(0, 0)).y() - kClearGap);
    move((window->width() - this->width()) / 2, bottom - height);
}

} // namespace velantis
