/*
 * Draws a progress veil over its parent while a video is being made: a translucent black fill
 * across the whole parent and a centred white rounded card. The card holds a looping animation,
 * the status title and subtitle, an elapsed-time chip and a fixed expected-duration line. show()
 * splits the status into title and subtitle, sizes the card, centres it and raises the overlay. An
 * event filter on the parent keeps it covering the parent and the card centred on resize. Mouse
 * presses are swallowed, so widgets underneath cannot be reached while it is shown. It starts
 * hidden.
 */
#include "features/dashboard/generation_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "platform/paths.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/lottie_view.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {
constexpr int kAnimationSide = 140;

// The elapsed-time chip: a timer glyph and the time on a light gold pill.
class ElapsedChip final : public QWidget {
public:
    ElapsedChip(QLabel* label, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        // The left margin of 34 leaves room for the 16-pixel timer glyph painted at x 12, so the
        // label starts 6 pixels after the glyph.
        layout->setContentsMargins(34, 6, 14, 6);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(AppTheme::kPrimary);
        fill.setAlphaF(0.15f);
        QPainterPath shape;
        // A corner radius of half the height turns the rectangle into a pill at any height.
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(shape, fill);
        IconFont::paint(painter, Glyph::kTimer, QRectF(12, (height() - 16) / 2.0, 16, 16),
                        QColor::fromRgba(AppTheme::kSecondary));
    }
};

} // namespace

GenerationOverlay::GenerationOverlay(QWidget* parent)
    : QWidget(parent), card_(new QWidget(this)), title_(new QLabel(card_)), subtitle_(new QLabel(card_)),
      elapsed_(new QLabel)
{
    setObjectName(QStringLiteral("generationOverlay"));
    card_->setObjectName(QStringLiteral("generationCard"));
    title_->setObjectName(QStringLiteral("generationTitle"));
    subtitle_->setObjectName(QStringLiteral("generationSubtitle"));
    elapsed_->setObjectName(QStringLiteral("generationElapsed"));
    for (QLabel* label : {title_, subtitle_}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        // Plain text, so a status containing markup-like characters is shown as written.
        label->setTextFormat(Qt::PlainText);
    }
    TextStyles::apply(title_, 16, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    TextStyles::apply(subtitle_, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    TextStyles::apply(elapsed_, 13, QFont::DemiBold, QColor::fromRgba(AppTheme::kSecondary));
    auto* expected = new QLabel(QStringLiteral("Dự kiến 4–8 phút"), card_);
    expected->setObjectName(QStringLiteral("generationExpected"));
    expected->setAlignment(Qt::AlignHCenter);
    TextStyles::apply(expected, 12, QFont::Normal, QColor::fromRgba(TextStyles::kLightGrey));

    auto* animation = new LottieView(card_);
    animation->setObjectName(QStringLiteral("generationAnimation"));
    animation->setFixedSize(kAnimationSide, kAnimationSide);
    animation->load(Paths::assetsDir() + QStringLiteral("/ai.json"));

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(10);
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addWidget(title_);
    layout->addWidget(subtitle_);
    layout->addSpacing(4);
    layout->addWidget(new ElapsedChip(elapsed_, card_), 0, Qt::AlignHCenter);
    layout->addWidget(expected);

    // Watching the parent's resizes lets the veil follow the parent's size; without a parent
    // nothing tracks it.
    if (parent)
        parent->installEventFilter(this);
    hide();
}

QString GenerationOverlay::titleOf(const QString& status)
{
    // For example, "A\nB\nC" gives the title "A" and, in subtitleOf, the subtitle "C". The middle
    // line appears in neither.
    const qsizetype first = status.indexOf(QLatin1Char('\n'));
    return first < 0 ? status : status.left(first);
}

QString GenerationOverlay::subtitleOf(const QString& status)
{
    const qsizetype last = status.lastIndexOf(QLatin1Char('\n'));
    // Text after the last break; "A\n" yields an empty, non-null subtitle.
    return last < 0 ? QString() : status.mid(last + 1);
}

QString GenerationOverlay::elapsedText(qint64 elapsedSeconds)
{
    // For example, 45 gives "45 giây", and 125 gives "2 phút 5s" (125 / 60 = 2, 125 % 60 = 5).
    if (elapsedSeconds < 60)
        return QString::number(elapsedSeconds) + QStringLiteral(" giây");
    return QString::number(elapsedSeconds / 60) + QStringLiteral(" phút ") +
           QString::number(elapsedSeconds % 60) + QStringLiteral("s");
}

void GenerationOverlay::show(const QString& status, qint64 elapsedSeconds)
{
    title_->setText(titleOf(status));
    const QString subtitle = subtitleOf(status);
    subtitle_->setText(subtitle);
    // Visibility follows the presence of a line break, not whether the subtitle is empty, so
    // "Title\n" still shows an empty subtitle row.
    subtitle_->setVisible(status.contains(QLatin1Char('\n')));
    elapsed_->setText(elapsedText(elapsedSeconds));
    // The geometry is set before width() is read, so the card's width comes from the parent's
    // current size.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // For example, an overlay 300 wide gives 252 and one 1000 wide gives 360. Widths under 48
    // produce a negative value, which qMax clamps to 0.
    const int cardWidth = qMin(kMaxCardWidth, width() - 48);
    card_->setFixedWidth(qMax(0, cardWidth));
    // Adjusting after fixing the width lets the word-wrapped labels settle their height before the
    // card is centred vertically.
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    QWidget::show();
    // Raising puts the veil above sibling widgets, such as the sidebar and the content, including
    // those added after it.
    raise();
}

bool GenerationOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // This runs only while the overlay is visible; a hidden overlay is resized on its next show().
    // Here the card is only re-centred; its width is not recomputed.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

void GenerationOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An alpha of 179 out of 255 makes the veil about 70% opaque.
    painter.fillRect(rect(), QColor(0, 0, 0, 179));
    QPainterPath shape;
    // The white card background is painted on the overlay beneath the card's geometry, behind the
    // card's children.
    shape.addRoundedRect(QRectF(card_->geometry()), 20, 20);
    painter.fillPath(shape, Qt::white);
}

void GenerationOverlay::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from reaching the parent, so clicks on the veil or the card
    // reach nothing behind it.
    event->accept();
}

} // namespace velantis
