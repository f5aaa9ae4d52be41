/*
 * Builds a scrolling information dialog whose card is sized and placed by hand instead of by
 * ModalDialog's layout. The constructor builds three parts. The header band holds the badge, the
 * title and the close button. A scroll area holds one heading and one plain-text body per section.
 * The footer holds a single primary button, and both buttons reject. placeCard runs on every show
 * and resize: it sizes the card to its content at the current window width, caps it by the
 * margins, and centres it vertically.
 */
#include "features/settings/content_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/card_painter.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/page_scroll_area.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr int kCardRadius = 20;

// Returns the primary colour at the given opacity, used for the header's wash and the badge's
// fill.
QColor goldTint(qreal alpha)
{
    QColor gold = QColor::fromRgba(AppTheme::kPrimary);
    gold.setAlphaF(alpha);
    return gold;
}

// The header band: gold-tinted, rounded at the card's top corners, with a hairline under it.
class HeaderBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        CardPainter::paint(painter, QRectF(rect()), kCardRadius, goldTint(0.08), QColor(),
                           CardPainter::Corners::Top);
        painter.setPen(QPen(QColor::fromRgba(TextStyles::kDivider), 1));
        // The half-pixel offset puts the 1-pixel line on the band's last row instead of straddling
        // its lower edge.
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
};

// The footer's hairline above it.
class FooterBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor::fromRgba(TextStyles::kDivider), 1));
        // At y 0.5 the hairline covers exactly the footer's first pixel row.
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
};

} // namespace

ContentDialog::ContentDialog(QWidget* parent, char16_t icon, const QString& title,
                             const QList<ContentSection>& sections)
    : ModalDialog(parent), header_(new HeaderBand(body())), title_(new QLabel(title, header_)),
      close_(new AppButton(QString(), AppButton::Style::Text, header_)), sections_(new QWidget),
      scroll_(new PageScrollArea(sections_, body())), footer_(new FooterBand(body())),
      understood_(new AppButton(QStringLiteral("Đã hiểu"), AppButton::Style::Primary, footer_))
{
    setObjectName(QStringLiteral("contentDialog"));
    // The card is placed by hand: its width follows the window.
    layout()->removeWidget(body());

    header_->setObjectName(QStringLiteral("contentDialogHeader"));
    title_->setObjectName(QStringLiteral("contentDialogTitle"));
    TextStyles::apply(title_, 18, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    close_->setObjectName(QStringLiteral("contentDialogClose"));
    close_->setToolTip(QStringLiteral("Đóng"));
    close_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kClose, area, QColor::fromRgba(TextStyles::kLightGrey));
        },
        22);
    close_->setCompact(true);
    close_->setHorizontalPadding(8);
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(24, 18, 16, 18);
    headerLayout->setSpacing(14);
    headerLayout->addWidget(
        new GlyphBadge(icon, QColor::fromRgba(AppTheme::kPrimary), goldTint(0.16), 44, 24, 12, header_));
    headerLayout->addWidget(title_, 1);
    headerLayout->addWidget(close_);

    sections_->setObjectName(QStringLiteral("contentDialogSections"));
    auto* sectionLayout = new QVBoxLayout(sections_);
    sectionLayout->setContentsMargins(28, 20, 28, 20);
    sectionLayout->setSpacing(0);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        auto* heading = new QLabel(sections[i].title, sections_);
        heading->setObjectName(QStringLiteral("sectionTitle"));
        heading->setWordWrap(true);
        TextStyles::apply(heading, 15, QFont::Bold, QColor::fromRgba(AppTheme::kSecondary));
        auto* text = new QLabel(sections[i].body, sections_);
        text->setObjectName(QStringLiteral("sectionBody"));
        // Plain text shows any markup characters in a body literally, while mouse selection still
        // lets the reader copy it.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        TextStyles::apply(text, 14, QFont::Normal, TextStyles::kGrey);
        // The 20-pixel gap goes only between sections, never above the first one.
        if (i > 0)
            sectionLayout->addSpacing(20);
        sectionLayout->addWidget(heading);
        sectionLayout->addSpacing(8);
        sectionLayout->addWidget(text);
    }
    scroll_->setObjectName(QStringLiteral("contentDialogScroll"));

    footer_->setObjectName(QStringLiteral("contentDialogFooter"));
    understood_->setObjectName(QStringLiteral("understoodButton"));
    understood_->setCompact(true);
    understood_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* footerLayout = new QHBoxLayout(footer_);
    footerLayout->setContentsMargins(24, 14, 24, 16);
    footerLayout->addStretch(1);
    footerLayout->addWidget(understood_);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(footer_);

    connect(close_, &AppButton::clicked, this, &ContentDialog::reject);
    // Both buttons close the dialog the same way, without an answer.
    connect(understood_, &AppButton::clicked, this, &ContentDialog::reject);
}

void ContentDialog::resizeEvent(QResizeEvent* event)
{
    ModalDialog::resizeEvent(event);
    placeCard();
}

void ContentDialog::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    placeCard();
}

void ContentDialog::placeCard()
{
    // qMax keeps both values at 0 when the window is smaller than twice the margins.
    const int width = qMax(0, this->width() - 2 * kSideMargin);
    const int room = qMax(0, height() - 2 * kVerticalMargin);
    // The sections' height is measured at the card width, so wrapped text counts its extra lines.
    const int sectionsHeight = sections_->layout()->heightForWidth(width);
    const int wanted = header_->sizeHint().height() + sectionsHeight + footer_->sizeHint().height();
    // Take a 1000 by 700 window: width is 760 and room is 580. A header of 80, sections of 600 and
    // a footer of 60 want 740, so the card is 580 tall at y 60 and the scroll area gets what is
    // left. Wanting 300 instead places the card at y 200.
    const int cardHeight = qMin(wanted, room);
    body()->setGeometry(kSideMargin, (height() - cardHeight) / 2, width, cardHeight);
    // Repaints the dialog so its backdrop follows the card's new place.
    update();
}

} // namespace velantis
