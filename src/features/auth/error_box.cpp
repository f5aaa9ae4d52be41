/*
 * Draws the inline error box of the account forms as a rounded, filled and outlined shape, with a
 * fixed-size error glyph beside a word-wrapping label. setMessage drives both the text and the
 * visibility: an empty optional hides the box, and an engaged one shows it, even when it holds an
 * empty string. message() reads the label back.
 */
#include "features/auth/error_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr QRgb kFill = 0xFFFDECEC;
constexpr QRgb kBorder = 0xFFF5C6C6;
constexpr QRgb kText = 0xFFC62828;

class ErrorIcon final : public QWidget {
public:
    // Fixed at 20 x 20 so the glyph keeps its size however tall a wrapped message grows. The
    // layout pins it to the top, beside the first line.
    explicit ErrorIcon(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        IconFont::paint(painter, Glyph::kErrorOutline, QRectF(rect()), QColor::fromRgba(kText));
    }
};

} // namespace

ErrorBox::ErrorBox(QWidget* parent) : QWidget(parent), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("errorBox"));
    label_->setObjectName(QStringLiteral("errorMessage"));
    label_->setWordWrap(true);
    TextStyles::apply(label_, 13, QFont::Medium, QColor::fromRgba(kText));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(new ErrorIcon(this), 0, Qt::AlignTop);
    layout->addWidget(label_, 1);
    // A new box starts hidden until setMessage gives it a message.
    hide();
}

void ErrorBox::setMessage(const std::optional<QString>& message)
{
    label_->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString ErrorBox::message() const
{
    return label_->text();
}

void ErrorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel border inside the widget's rect, so antialiasing does
    // not clip its outer edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, QColor::fromRgba(kFill));
    painter.setPen(QPen(QColor::fromRgba(kBorder), 1));
    painter.drawPath(shape);
}

} // namespace velantis
