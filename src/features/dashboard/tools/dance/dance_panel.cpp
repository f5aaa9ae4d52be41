/*
 * Builds the dance tool's panel: a header, a scrollable input column (character photo, motion
 * video box, quality chips, run button, status, tips) and a result area of three stacked pages
 * (empty, running, player). Every widget is written from DanceTool's fields in sync(), which runs
 * once at construction and again on each changed(); the user's actions call the tool's methods.
 * sync() also hands the tool the view widgets through motionVideoController and
 * danceResultVideoController. A turning animation drives the spinner painted on the run button
 * while a run goes on.
 */
#include "features/dashboard/tools/dance/dance_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/dance/dance_motion_box.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/chip.h"
#include "ui/colors.h"
#include "ui/glyph_badge.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/media_controls_bar.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/page_scroll_area.h"
#include "ui/round_icon_button.h"
#include "ui/text_styles.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {
constexpr QRgb kRed = 0xFFE53935;
// The width of the input column; the scroll area around it is 12 px wider.
constexpr int kInputWidth = 260;

QLabel* label(const QString& text, int size, int weight, QRgb color, QWidget* parent)
{
    auto* out = new QLabel(text, parent);
    TextStyles::apply(out, size, weight, QColor::fromRgba(color));
    out->setWordWrap(true);
    return out;
}

// A bare glyph: a GlyphBadge whose fill is transparent.
QWidget* glyph(char16_t code, int size, QRgb color, QWidget* parent)
{
    return new GlyphBadge(code, QColor::fromRgba(color), Qt::transparent, size, size, 0, parent);
}

// The result area's black ground with rounded corners.
class ResultGround final : public QStackedWidget {
public:
    explicit ResultGround(QWidget* parent) : QStackedWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Index 2 is the player page, which buildResult adds third. While it shows, the ground is
        // black with no border; otherwise it is white with a thin border.
        const bool playing = currentIndex() == 2;
        painter.setPen(playing ? Qt::NoPen : QPen(QColor::fromRgba(AppTheme::kBorder), 1));
        painter.setBrush(playing ? QColor(Qt::black) : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// The tips box: a warm tint with a thin gold border.
class TipsBox final : public QWidget {
public:
    explicit TipsBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Colors::translucent(AppTheme::kPrimary, 90), 1));
        painter.setBrush(Colors::translucent(AppTheme::kPrimary, 22));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

DancePanel::DancePanel(DanceTool& tool, QWidget* parent) : QWidget(parent), tool_(tool)
{
    setObjectName(QStringLiteral("dancePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(glyph(Glyph::kMusicVideo, 30, AppTheme::kPrimary, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("AI Dance Video"), 22, QFont::Bold, AppTheme::kText, this));
    titles->addWidget(label(QStringLiteral("Motion Control — Nhân vật của bạn nhảy theo video tham chiếu"),
                            13, QFont::Normal, TextStyles::kGrey, this));
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto* body = new QHBoxLayout;
    body->setSpacing(24);
    // buildInputs() and buildResult() create every member that sync() touches.
    auto* inputs = new PageScrollArea(buildInputs(), this);
    inputs->setObjectName(QStringLiteral("danceInputs"));
    inputs->setFixedWidth(kInputWidth + 12);
    body->addWidget(inputs);
    body->addWidget(buildResult(), 1);
    layout->addLayout(body, 1);

    // spin_ must exist before sync() runs below, because sync() starts or stops it.
    spin_ = BusySpinner::makeTurn(this);
    // Each animation value is stored in spinPhase_, and run_ is repainted; the spinner icon that
    // sync() sets reads that phase.
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        spinPhase_ = value.toReal();
        run_->update();
    });

    connect(&tool_, &DanceTool::changed, this, &DancePanel::sync);
    // The first sync shows the tool's current state.
    sync();
}

QWidget* DancePanel::buildInputs()
{
    auto* column = new QWidget;
    column->setFixedWidth(kInputWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(
        label(QStringLiteral("1. Ảnh nhân vật *"), 14, QFont::DemiBold, AppTheme::kText, column));
    person_ = new UploadTile(Glyph::kPersonAdd, QStringLiteral("Upload ảnh nhân vật"), column);
    person_->setObjectName(QStringLiteral("dancePersonBox"));
    person_->setCaption(QStringLiteral("Toàn thân, rõ mặt"));
    person_->setFixedHeight(DanceMotionBox::kHeight);
    // The close button is a child of the photo tile, laid over its top-right corner. The event
    // filter on person_ moves it whenever the tile is resized.
    personClose_ = new RoundIconButton(Glyph::kClose, QColor::fromRgba(kRed), 24, person_);
    personClose_->setObjectName(QStringLiteral("dancePersonClose"));
    person_->installEventFilter(this);
    // Picking is ignored while a run goes on. The tool is the context object, so the connection
    // ends when the tool is destroyed.
    connect(person_, &UploadTile::clicked, &tool_, [this] {
        if (!tool_.isDanceGenerating)
            tool_.pickDancePerson();
    });
    connect(personClose_, &RoundIconButton::clicked, &tool_, [this] { tool_.clearPerson(); });
    layout->addWidget(person_);

    layout->addSpacing(6);
    layout->addWidget(label(QStringLiteral("2. Video chuyển động tham chiếu *"), 14, QFont::DemiBold,
                            AppTheme::kText, column));
    motion_ = new DanceMotionBox(column);
    // No generating check is needed here, because the box itself holds back clicked() while sync()
    // keeps it inert.
    connect(motion_, &DanceMotionBox::clicked, &tool_, [this] { tool_.pickDanceMotionVideo(); });
    connect(motion_, &DanceMotionBox::closeClicked, &tool_, [this] { tool_.clearMotion(); });
    layout->addWidget(motion_);

    layout->addSpacing(6);
    layout->addWidget(label(QStringLiteral("Chất lượng"), 14, QFont::DemiBold, AppTheme::kText, column));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chip720_ = new Chip(QStringLiteral("720p"), column);
    chip720_->setObjectName(QStringLiteral("danceChip720p"));
    chip1080_ = new Chip(QStringLiteral("1080p"), column);
    chip1080_->setObjectName(QStringLiteral("danceChip1080p"));
    for (Chip* chip : {chip720_, chip1080_}) {
        // The chip's text is passed as the resolution value, and sync() compares danceResolution
        // with the same text, so a chip's label must be the exact value.
        connect(chip, &Chip::clicked, &tool_, [this, chip] { tool_.setResolution(chip->text()); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);

    layout->addSpacing(8);
    run_ = new AppButton(QStringLiteral("Tạo video nhảy"), AppButton::Style::Primary, column);
    run_->setObjectName(QStringLiteral("danceRunButton"));
    connect(run_, &AppButton::clicked, &tool_, [this] { tool_.generateDance(); });
    layout->addWidget(run_);

    status_ = label(QString(), 13, QFont::Medium, AppTheme::kPrimary, column);
    status_->setObjectName(QStringLiteral("danceStatus"));
    status_->setAlignment(Qt::AlignCenter);
    layout->addWidget(status_);

    auto* tips = new TipsBox(column);
    tips->setObjectName(QStringLiteral("danceTips"));
    auto* tipsLayout = new QVBoxLayout(tips);
    tipsLayout->setContentsMargins(14, 12, 14, 12);
    tipsLayout->setSpacing(6);
    auto* tipsTitle = new QHBoxLayout;
    tipsTitle->setSpacing(6);
    tipsTitle->addWidget(glyph(Glyph::kLightbulb, 18, AppTheme::kPrimary, tips));
    tipsTitle->addWidget(label(QStringLiteral("Mẹo dùng tốt"), 13, QFont::DemiBold, AppTheme::kText, tips),
                         1);
    tipsLayout->addLayout(tipsTitle);
    // Each tip becomes a wrapped grey 12 px line prefixed with a bullet.
    for (const char* line :
         {"Ảnh nhân vật: toàn thân, nền trắng/đơn giản", "Video tham chiếu: 5-15s, nhân vật rõ ràng",
          "Chất lượng video ảnh hưởng trực tiếp kết quả"})
        tipsLayout->addWidget(label(QStringLiteral("• ") + QString::fromUtf8(line), 12, QFont::Normal,
                                    TextStyles::kGrey, tips));
    layout->addSpacing(6);
    layout->addWidget(tips);
    layout->addStretch(1);
    return column;
}

QWidget* DancePanel::buildResult()
{
    // Page order matters: 0 empty, 1 running, 2 player. sync() and ResultGround pick pages by
    // these indexes.
    resultStack_ = new ResultGround(this);
    resultStack_->setObjectName(QStringLiteral("danceResult"));

    auto* empty = new QWidget(resultStack_);
    empty->setObjectName(QStringLiteral("danceResultEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(glyph(Glyph::kMovie, 56, TextStyles::kLightGrey, empty), 0, Qt::AlignHCenter);
    QLabel* emptyTitle =
        label(QStringLiteral("Video sẽ hiển thị ở đây"), 16, QFont::DemiBold, TextStyles::kGrey, empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    QLabel* emptyHint = label(QStringLiteral("Upload ảnh + video → Nhấn Tạo video nhảy"), 13, QFont::Normal,
                              TextStyles::kLightGrey, empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyHint);
    emptyLayout->addStretch(1);
    resultStack_->addWidget(empty);

    auto* running = new QWidget(resultStack_);
    running->setObjectName(QStringLiteral("danceResultRunning"));
    auto* runningLayout = new QVBoxLayout(running);
    runningLayout->setSpacing(10);
    runningLayout->addStretch(1);
    runningLayout->addWidget(new BusySpinner(44, QColor::fromRgba(AppTheme::kPrimary), running), 0,
                             Qt::AlignCenter);
    QLabel* runningTitle =
        label(QStringLiteral("Đang tạo video nhảy..."), 16, QFont::DemiBold, AppTheme::kText, running);
    runningTitle->setAlignment(Qt::AlignCenter);
    runningLayout->addWidget(runningTitle);
    QLabel* runningHint =
        label(QStringLiteral("Có thể mất vài phút"), 13, QFont::Normal, TextStyles::kGrey, running);
    runningHint->setAlignment(Qt::AlignCenter);
    runningLayout->addWidget(runningHint);
    runningLayout->addStretch(1);
    resultStack_->addWidget(running);

    playerPage_ = new QWidget(resultStack_);
    playerPage_->setObjectName(QStringLiteral("danceResultPlayer"));
    auto* playerLayout = new QVBoxLayout(playerPage_);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    resultView_ = new MediaPlayerView(playerPage_);
    resultView_->setObjectName(QStringLiteral("danceResultView"));
    resultView_->setFit(MediaPlayerView::Fit::Contain);
    resultView_->setControlsVisible(true);
    playerLayout->addWidget(resultView_);
    // The download button is in no layout. It floats over the player and is placed by
    // placeDownload() whenever playerPage_ is resized and on every sync.
    download_ = new AppButton(QStringLiteral("Tải về"), AppButton::Style::Primary, playerPage_);
    download_->setObjectName(QStringLiteral("danceDownloadButton"));
    download_->setCompact(true);
    download_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kFileDownload, area, Qt::white);
        },
        18);
    connect(download_, &AppButton::clicked, &tool_, [this] { tool_.downloadDanceVideo(); });
    playerPage_->installEventFilter(this);
    resultStack_->addWidget(playerPage_);
    return resultStack_;
}

bool DancePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes are handled; the base call keeps normal event handling for everything else.
    if (event->type() == QEvent::Resize) {
        if (watched == person_)
            personClose_->move(person_->width() - personClose_->width() - 8, 8);
        else if (watched == playerPage_)
            placeDownload();
    }
    return QWidget::eventFilter(watched, event);
}

void DancePanel::placeDownload()
{
    // Puts the button at the bottom-right of the player page with a 16 px margin, lifted above the
    // media controls bar by its kHeight. For an 800 px wide page and a 110 px wide button, x =
    // 800-110-16 = 674.
    const QSize size = download_->sizeHint();
    download_->setGeometry(playerPage_->width() - size.width() - 16,
                           playerPage_->height() - size.height() - MediaControlsBar::kHeight - 16,
                           size.width(), size.height());
    // Raised so the button stays above resultView_.
    download_->raise();
}

void DancePanel::sync()
{
    // Decoded again only when the photo changed.
    const QByteArray bytes = tool_.dancePersonImage.value_or(QByteArray());
    // Compares buffer address and size, not contents. shownPerson_ holds a shared copy, which
    // keeps the old buffer alive, so a new photo from the tool cannot come back at the same
    // address.
    if (bytes.constData() != shownPerson_.constData() || bytes.size() != shownPerson_.size()) {
        shownPerson_ = bytes;
        person_->setImage(bytes);
    }
    personClose_->setVisible(tool_.dancePersonImage.has_value());

    // Without a player the box shows its prompt. The tool gets the motion view only while a player
    // exists, and nullptr otherwise.
    motion_->setPreview(tool_.motionPlayer.get(), tool_.motionDurationSeconds);
    motion_->setInert(tool_.isDanceGenerating);
    tool_.motionVideoController = tool_.motionPlayer ? motion_->view() : nullptr;

    chip720_->setSelected(tool_.danceResolution == chip720_->text());
    chip1080_->setSelected(tool_.danceResolution == chip1080_->text());

    const bool running = tool_.isDanceGenerating;
    // Running needs a character photo and a motion path, and no run in progress.
    const bool ready = tool_.dancePersonImage && tool_.danceMotionPath && !running;
    if (!ready && run_->hasFocus())
        setFocus(); // a disabled button would hand the focus to the next widget
    run_->setEnabled(ready);
    run_->setText(running ? QStringLiteral("Đang tạo...") : QStringLiteral("Tạo video nhảy"));
    // The icon painter is swapped on every sync. The animation starts only when it is not already
    // running, so repeated syncs during a run keep the spinner turning smoothly.
    if (running) {
        run_->setIconPainter(
            [this](QPainter& painter, const QRectF& area) {
                BusySpinner::paint(painter, area, Qt::white, spinPhase_);
            },
            16);
        if (spin_->state() != QAbstractAnimation::Running)
            spin_->start();
    } else {
        run_->setIconPainter(
            [](QPainter& painter, const QRectF& area) {
                IconFont::paint(painter, Glyph::kMusicVideo, area, Qt::white);
            },
            20);
        spin_->stop();
    }

    // Scrolls the status into view only when it changes to a non-empty text, so repeated syncs do
    // not keep scrolling. The check must come before setText() overwrites the old text.
    if (status_->text() != tool_.danceStatus && !tool_.danceStatus.isEmpty())
        PageScrollArea::reveal(status_);
    status_->setText(tool_.danceStatus);
    status_->setVisible(!tool_.danceStatus.isEmpty());
    // The status is red when it contains "Lỗi" and in the primary colour otherwise; it is
    // re-applied on every sync.
    TextStyles::apply(
        status_, 13, QFont::Medium,
        QColor::fromRgba(tool_.danceStatus.contains(QStringLiteral("Lỗi")) ? kRed : AppTheme::kPrimary));

    resultView_->setPlayer(tool_.danceResultPlayer.get());
    tool_.danceResultVideoController = tool_.danceResultPlayer ? resultView_ : nullptr;
    // A result player wins over a run in progress: with danceResultPlayer set, page 2 shows even
    // while isDanceGenerating is true. Otherwise a run shows page 1, and no run shows page 0.
    resultStack_->setCurrentIndex(tool_.danceResultPlayer ? 2 : running ? 1 : 0);
    placeDownload();
}

} // namespace velantis
