/*
 * Builds a fixed-width picker card with a title, one PickerEntry button per option in list order,
 * and a right-aligned cancel button. Each entry captures its option's id and hands it to
 * finishWith when clicked, while cancel rejects. An entry whose id equals currentId paints as the
 * current one. If no id matches, none does; if ids repeat, every match does and those entries
 * share an object name.
 */
#include "features/settings/option_picker_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kWidth = 380;
constexpr int kEntryHeight = 48;
constexpr int kRadius = 10;

// One option: plain, or, for the current one, bold accent text on a light accent ground with an
// accent bar on the left and a check on the right.
class PickerEntry final : public QAbstractButton {
public:
    PickerEntry(const QString& name, bool current, QWidget* parent)
        : QAbstractButton(parent), current_(current)
    {
        setText(name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kEntryHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Exposes the flag as the dynamic property "current", so it can be read from outside
        // without the private field.
        setProperty("current", current);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = QColor::fromRgba(AppTheme::kPrimary);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        if (current_) {
            QColor ground = accent;
            ground.setAlphaF(0.12);
            painter.fillPath(shape, ground);
            painter.save();
            // Clipping to the rounded shape makes the 4-pixel bar follow the curve of the left
            // corners.
            painter.setClipPath(shape);
            painter.fillRect(QRectF(0, 0, 4, height()), accent);
            painter.restore();
        } else if (underMouse() || hasFocus()) {
            painter.fillPath(shape, QColor(0, 0, 0, 10));
        }
        QFont font = this->font();
        font.setPixelSize(14);
        font.setWeight(current_ ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(current_ ? accent : QColor::fromRgba(AppTheme::kText));
        // 44 pixels are kept clear on the right for the check, which is drawn from width - 36 to
        // width - 16.
        painter.drawText(rect().adjusted(18, 0, -44, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (current_)
            IconFont::paint(painter, Glyph::kCheck, QRectF(width() - 36, (height() - 20) / 2.0, 20, 20),
                            accent);
    }
    // A change in underMouse repaints nothing by itself, so entering and leaving request a paint
    // to move the hover wash.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    bool current_;
};

} // namespace

OptionPickerDialog::OptionPickerDialog(QWidget* parent, const QString& title, const QList<Option>& options,
                                       const QString& currentId)
    : ModalDialog(parent), title_(new QLabel(title, body())),
      cancel_(new AppButton(QStringLiteral("Huỷ"), AppButton::Style::Text, body()))
{
    setObjectName(QStringLiteral("pickerDialog"));
    body()->setFixedWidth(kWidth);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    TextStyles::apply(title_, 18, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setCompact(true);
    cancel_->setLabelColor(QColor::fromRgba(TextStyles::kGrey));

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(20, 22, 20, 14);
    layout->setSpacing(6);
    layout->addWidget(title_);
    layout->addSpacing(8);
    for (const Option& option : options) {
        auto* entry = new PickerEntry(option.second, option.first == currentId, body());
        entry->setObjectName(QStringLiteral("pickerEntry_") + option.first);
        layout->addWidget(entry);
        // The id is copied into the lambda, so a click answers with it after the loop's option
        // reference is gone.
        const QString id = option.first;
        connect(entry, &QAbstractButton::clicked, this, [this, id] { finishWith(id); });
    }
    layout->addSpacing(6);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &AppButton::clicked, this, &OptionPickerDialog::reject);
}

} // namespace velantis
