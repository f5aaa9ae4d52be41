#include "features/auth/account_form_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "features/auth/google_logo_painter.h"
#include "ui/app_button.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

QFrame* line(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background-color: %1; border: none;")
                            .arg(QColor::fromRgba(TextStyles::kDivider).name()));
    return rule;
}

} // namespace

QLabel* AccountFormParts::title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("formTitle"));
    label->setWordWrap(true);
    TextStyles::apply(label, 28, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    return label;
}

QLabel* AccountFormParts::subtitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("formSubtitle"));
    label->setWordWrap(true);
    TextStyles::apply(label, 15, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    return label;
}

AppButton* AccountFormParts::googleButton(QWidget* parent)
{
    auto* button = new AppButton(QStringLiteral("Tiếp tục với Google"), AppButton::Style::Outlined, parent);
    button->setObjectName(QStringLiteral("googleButton"));
    button->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            painter.translate(area.topLeft());
            GoogleLogoPainter::paint(painter, area.size());
        },
        20);
    return button;
}

AppButton* AccountFormParts::primaryButton(const QString& text, QWidget* parent)
{
    return new AppButton(text, AppButton::Style::Primary, parent);
}

QWidget* AccountFormParts::divider(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("divider"));
    auto* label = new QLabel(text, row);
    TextStyles::apply(label, 13, QFont::Normal, QColor::fromRgba(TextStyles::kLightGrey));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(line(row), 1, Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(line(row), 1, Qt::AlignVCenter);
    return row;
}

QWidget* AccountFormParts::linkLine(const QString& prefix, const QString& linkText, AppButton** link,
                                    QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* label = new QLabel(prefix, row);
    TextStyles::apply(label, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    auto* button = new AppButton(linkText, AppButton::Style::Text, row);
    button->setCompact(true);
    button->setHorizontalPadding(4);
    button->setLabelWeight(QFont::DemiBold);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addStretch(1);
    *link = button;
    return row;
}

} // namespace velantis
