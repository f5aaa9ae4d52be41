#include "ui/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "ui/app_button.h"
#include "ui/icon_font.h"
#include "ui/overlay_layer.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr QRgb kSuccess = 0xFF2E7D32;
constexpr QRgb kFailure = 0xFFC62828;
constexpr int kMaxWidth = 560;
constexpr int kMargin = 24;
constexpr int kRadius = 12;
constexpr int kIconSize = 20;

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

} // namespace

SnackBar::SnackBar(QWidget* window, const QString& text, Kind kind, Action action)
    : QFrame(window), kind_(kind), label_(new QLabel(text, this))
{
    setObjectName(QStringLiteral("snackBar"));
    label_->setObjectName(QStringLiteral("snackBarText"));
    label_->setWordWrap(true);
    TextStyles::apply(label_, 14, QFont::Medium, Qt::white);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, action.label.isEmpty() ? 20 : 8, 12);
    layout->setSpacing(12);
    layout->addWidget(
        new SnackIcon(kind == Kind::Success ? IconFont::kCheckCircle : IconFont::kErrorOutline, this), 0,
        Qt::AlignVCenter);
    layout->addWidget(label_, 1);
    if (!action.label.isEmpty()) {
        action_ = new AppButton(action.label, AppButton::Style::Text, this);
        action_->setObjectName(QStringLiteral("snackBarAction"));
        action_->setCompact(true);
        action_->setLabelColor(Qt::white);
        action_->setLabelWeight(QFont::Bold);
        connect(action_, &AppButton::clicked, this, [this, onTriggered = std::move(action.onTriggered)] {
            hide();
            deleteLater();
            if (onTriggered)
                onTriggered();
        });
        layout->addWidget(action_, 0, Qt::AlignVCenter);
    }
    window->installEventFilter(this);
}

SnackBar* SnackBar::open(QWidget* context, const QString& text, Kind kind, Action action,
                         std::chrono::milliseconds duration)
{
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    if (SnackBar* previous = current(window)) {
        previous->hide();
        previous->deleteLater();
    }
    auto* bar = new SnackBar(window, text, kind, std::move(action));
    bar->place();
    bar->show();
    OverlayLayer::place(bar, OverlayLayer::Level::Snack);
    QTimer::singleShot(duration, bar, [bar] {
        bar->hide();
        bar->deleteLater();
    });
    return bar;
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
    const QList<SnackBar*> bars = context->window()->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly);
    for (SnackBar* bar : bars) {
        if (bar->isVisible() || !bar->isHidden())
            return bar;
    }
    return nullptr;
}

QString SnackBar::text() const
{
    return label_->text();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, QColor::fromRgba(kind_ == Kind::Success ? kSuccess : kFailure));
}

void SnackBar::place()
{
    QWidget* window = parentWidget();
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    setFixedWidth(std::max(width, 200));
    const int height =
        heightForWidth(this->width()) > 0 ? heightForWidth(this->width()) : sizeHint().height();
    resize(this->width(), height);
    move((window->width() - this->width()) / 2, window->height() - height - kMargin);
}

} // namespace velantis
