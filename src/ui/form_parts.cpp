/*
 * Builds the shared form widgets, each a child of the given parent, with fonts and colours from
 * TextStyles and AppTheme. divider and linkLine arrange their pieces in zero-margin horizontal
 * layouts. linkLine reuses textLink, then narrows its padding and bolds its label. submitOnEnter
 * wires each field's returnPressed to one callback.
 */
#include "ui/form_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// A frame one pixel high, filled with the divider colour through its style sheet; border none
// keeps the frame from drawing its own edge.
QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1; border: none;")
                            .arg(QColor::fromRgba(TextStyles::kDivider).name()));
    return line;
}

} // namespace

QLabel* FormParts::title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("formTitle"));
    label->setWordWrap(true);
    TextStyles::apply(label, 28, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    return label;
}

QLabel* FormParts::subtitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("formSubtitle"));
    label->setWordWrap(true);
    TextStyles::apply(label, 15, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    return label;
}

AppButton* FormParts::primaryButton(const QString& text, QWidget* parent)
{
    return new AppButton(text, AppButton::Style::Primary, parent);
}

AppButton* FormParts::textLink(const QString& text, QWidget* parent)
{
    auto* button = new AppButton(text, AppButton::Style::Text, parent);
    button->setCompact(true);
    button->setHorizontalPadding(8);
    return button;
}

QWidget* FormParts::divider(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("divider"));
    auto* label = new QLabel(text, row);
    TextStyles::apply(label, 13, QFont::Normal, QColor::fromRgba(TextStyles::kLightGrey));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Both rules take stretch 1, so they share the spare width equally and the label stays centred
    // between them.
    layout->addWidget(rule(row), 1, Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(rule(row), 1, Qt::AlignVCenter);
    return row;
}

FormParts::LinkLine FormParts::linkLine(const QString& prefix, const QString& linkText, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* label = new QLabel(prefix, row);
    TextStyles::apply(label, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    AppButton* button = textLink(linkText, row);
    // Padding 4 replaces textLink's 8, so the link sits close to the prefix, with zero spacing
    // between them.
    button->setHorizontalPadding(4);
    button->setLabelWeight(QFont::DemiBold);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches at both ends centre the prefix and the link as one group.
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addStretch(1);
    return {row, button};
}

void FormParts::submitOnEnter(const QList<QLineEdit*>& fields, QObject* context,
                              const std::function<void()>& submit)
{
    // context is the receiver, so the connections end when it is destroyed; calling this twice for
    // a field connects submit twice.
    for (QLineEdit* field : fields)
        QObject::connect(field, &QLineEdit::returnPressed, context, submit);
}

} // namespace velantis
