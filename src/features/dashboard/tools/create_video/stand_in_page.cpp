/*
 * Shows a plain page that names a screen and the detail it was opened with, plus a "Quay lại"
 * button that pops the page. push() finds the navigator around a context widget and puts a new
 * page on it; when there is no navigator, it only logs.
 */
#include "features/dashboard/tools/create_video/stand_in_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/generation/generation_support.h"
#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/navigator.h"
#include "ui/text_styles.h"

namespace velantis {

StandInPage::StandInPage(const QString& screenName, const QString& detail, QWidget* parent)
    : QWidget(parent), screenName_(screenName)
{
    setObjectName(QStringLiteral("standIn_") + screenName);
    setAutoFillBackground(true);
    auto* title = new QLabel(screenName, this);
    title->setObjectName(QStringLiteral("standInTitle"));
    TextStyles::apply(title, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* line = new QLabel(detail, this);
    line->setWordWrap(true);
    // The detail can be selected and copied.
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(line, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    auto* back = new AppButton(QStringLiteral("Quay lại"), AppButton::Style::Outlined, this);
    back->setObjectName(QStringLiteral("standInBack"));
    back->setCompact(true);
    // When the page sits on no navigator, the button does nothing.
    connect(back, &AppButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop(this);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(line);
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void StandInPage::push(QWidget* context, const QString& screenName, const QString& detail)
{
    // A null context is handled like one without a navigator: a debug line is logged and no page
    // is pushed.
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) {
        GenerationSupport::debug(QStringLiteral("Create video: no page stack for ") + screenName);
        return;
    }
    navigator->push(new StandInPage(screenName, detail));
}

} // namespace velantis
