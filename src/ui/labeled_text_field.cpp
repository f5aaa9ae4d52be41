/*
 * Builds a vertical stack of caption label, line edit and hidden message label, and keeps the line
 * edit's outline in step with the current error. validate() is the only path that changes error_.
 * It runs the validator, updates the message and calls updateOutline(), which rebuilds the line
 * edit's style sheet. The constructor calls updateOutline() once so the idle border is in place
 * before any validate().
 */
#include "ui/labeled_text_field.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// One pixel size for the leading and trailing icons, so both use icons of the same size.
constexpr int kIconSize = 20;

// Style sheets get the #rrggbb form; name() leaves out the theme colour's alpha.
QString colorName(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
}

} // namespace

LabeledTextField::LabeledTextField(const QString& name, const QString& label, const QString& hint,
                                   char16_t icon, Validator validator, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), edit_(new QLineEdit(this)),
      message_(new QLabel(this)), validator_(std::move(validator))
{
    // All four object names come from `name`. setTrailingAction later gets the prefix back by
    // chopping "Field" off this one, so this suffix must stay "Field".
    setObjectName(name + QStringLiteral("Field"));
    edit_->setObjectName(name + QStringLiteral("Input"));
    message_->setObjectName(name + QStringLiteral("Error"));
    label_->setObjectName(name + QStringLiteral("Label"));

    TextStyles::apply(label_, 13, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
    // The buddy lets a mnemonic in the label text move focus to the edit.
    label_->setBuddy(edit_);
    edit_->setPlaceholderText(hint);
    edit_->setMinimumHeight(46);
    QFont font = edit_->font();
    font.setPixelSize(AppTheme::kBodyTextSize);
    edit_->setFont(font);
    // The returned action is not kept, so the leading icon does nothing of its own.
    edit_->addAction(IconFont::icon(icon, QColor::fromRgba(TextStyles::kLightGrey), kIconSize),
                     QLineEdit::LeadingPosition);
    QPalette palette = edit_->palette();
    // The placeholder colour goes through the palette because the style sheet from updateOutline
    // sets only the border and text colours.
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(TextStyles::kLightGrey));
    edit_->setPalette(palette);
    TextStyles::apply(message_, 12, QFont::Normal, QColor::fromRgba(TextStyles::kErrorText));
    message_->setWordWrap(true);
    // Hidden until validate() yields a non-empty message, so an untouched form leaves no room for
    // errors.
    message_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(message_);
    updateOutline();
}

void LabeledTextField::setObscured(bool obscured)
{
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

QAction* LabeledTextField::setTrailingAction(char16_t icon, const QString& toolTip)
{
    const QIcon image = IconFont::icon(icon, QColor::fromRgba(TextStyles::kLightGrey), kIconSize);
    // Only the first call creates and attaches the action. Later calls reuse it, so a caller's
    // connection to it survives each icon change.
    if (!trailing_) {
        trailing_ = new QAction(image, toolTip, this);
        // With name "password": this object is "passwordField", chopping 5 characters leaves
        // "password", and the action becomes "passwordTrailing".
        trailing_->setObjectName(objectName().chopped(int(qstrlen("Field"))) + QStringLiteral("Trailing"));
        edit_->addAction(trailing_, QLineEdit::TrailingPosition);
    } else {
        trailing_->setIcon(image);
        trailing_->setToolTip(toolTip);
    }
    return trailing_;
}

bool LabeledTextField::validate()
{
    // Without a validator every text is valid: error_ becomes empty, the message hides and the
    // outline goes back to idle.
    error_ = validator_ ? validator_(edit_->text()) : QString();
    message_->setText(error_);
    message_->setVisible(!error_.isEmpty());
    updateOutline();
    return error_.isEmpty();
}

void LabeledTextField::updateOutline()
{
    // The theme styles every input; only the idle outline changes while a message shows.
    const QString idle = error_.isEmpty() ? colorName(AppTheme::kBorder) : colorName(AppTheme::kError);
    // The whole sheet is rebuilt on each call. Only the idle border depends on error_, and the
    // :focus rule always uses the primary colour, so a focused field shows no red even while a
    // message is up.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { border: %1px solid %2; color: %3; } "
                                        "QLineEdit:focus { border: %4px solid %5; }")
                             .arg(AppTheme::kInputBorderWidth)
                             .arg(idle, colorName(AppTheme::kText))
                             .arg(AppTheme::kInputFocusedBorderWidth)
                             .arg(colorName(AppTheme::kPrimary)));
}

} // namespace velantis
