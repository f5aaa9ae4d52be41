#include "features/dashboard/tools/video_history/video_history_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <utility>

#include "core/generation/generation_support.h"
#include "core/library/video_storage_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/video_history/inline_video_card.h"
#include "platform/media_engine.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/colors.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"
#include "ui/virtual_grid.h"
#include "ui/worker_thread.h"

namespace velantis {
namespace {

QLabel* iconLabel(char16_t glyph, int size, const QColor& color)
{
    auto* label = new QLabel;
    label->setPixmap(IconFont::icon(glyph, color, size).pixmap(size, size));
    return label;
}

QWidget* centredColumn(const QList<QWidget*>& widgets)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->addStretch(1);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return host;
}

} // namespace

VideoHistoryPanel::VideoHistoryPanel(std::function<void()> onCreateVideo, QWidget* parent)
    : QWidget(parent), onCreateVideo_(std::move(onCreateVideo)), pages_(new QStackedWidget(this)),
      body_(new QStackedWidget), subtitle_(new QLabel),
      create_(new AppButton(QStringLiteral("Tạo video"), AppButton::Style::Primary)), grid_(new VirtualGrid),
      empty_(nullptr)
{
    setObjectName(QStringLiteral("videoHistoryPanel"));
    auto* spinner = new BusySpinner(36, QColor::fromRgba(AppTheme::kPrimary));
    spinner->setObjectName(QStringLiteral("historySpinner"));
    spinnerPage_ = centredColumn({spinner});
    pages_->addWidget(spinnerPage_);

    list_ = new QWidget;
    auto* list = list_;
    auto* title = new QLabel(QStringLiteral("Danh sách video"));
    TextStyles::apply(title, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    subtitle_->setObjectName(QStringLiteral("historySubtitle"));
    TextStyles::apply(subtitle_, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    create_->setObjectName(QStringLiteral("historyCreateVideo"));
    create_->setCompact(true);
    create_->setIconPainter(
        [](QPainter& painter, const QRectF& area) { IconFont::paint(painter, Glyph::kAdd, area, Qt::white); },
        18);
    create_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(create_, &AppButton::clicked, this, [this] {
        if (onCreateVideo_)
            onCreateVideo_();
    });
    auto* headings = new QVBoxLayout;
    headings->setSpacing(4);
    headings->addWidget(title);
    headings->addWidget(subtitle_);
    auto* header = new QHBoxLayout;
    header->addLayout(headings, 1);
    header->addWidget(create_, 0, Qt::AlignVCenter);

    grid_->setObjectName(QStringLiteral("historyGrid"));
    grid_->setShape(4, 16, 0.62);
    grid_->setExtraRows(1);
    // A card is a dozen widgets: a screenful made in one turn would hold the window for several frames.
    // The cards made in a turn are painted in it too, their first paint costing twice as much again.
    grid_->setBuildBudget(2);
    grid_->setFactory([this](int index, QWidget* host) -> QWidget* {
        if (index >= entries_.size())
            return nullptr;
        auto* card = new InlineVideoCard(entries_[index], index, reloadWhenDeleted(), host);
        card->setHeld(held_);
        return card;
    });
    // Making a card costs several times what showing another video on one does: while the list
    // scrolls, the cards that leave the view show those that come into it.
    grid_->setRecycler([this](QWidget* cell, int index) {
        auto* card = qobject_cast<InlineVideoCard*>(cell);
        if (!card || index >= entries_.size())
            return false;
        card->bind(entries_[index], index, reloadWhenDeleted());
        card->setHeld(held_);
        return true;
    });
    body_->addWidget(grid_);

    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(28, 28, 28, 28);
    listLayout->setSpacing(0);
    listLayout->addLayout(header);
    listLayout->addSpacing(24);
    listLayout->addWidget(body_, 1);
    pages_->addWidget(list);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // The cards' players need the media module only once their cards have stayed a moment. It is
    // loaded once the first cards are made: loading holds the process's library lock for tens of
    // milliseconds, and a thread started meanwhile (a painter's helper, a thumbnail's reader) waits.
    connect(grid_, &VirtualGrid::filled, this, [] { MediaEngine::prepare(); });
    reload();
}

VideoHistoryPanel::~VideoHistoryPanel()
{
    MediaEngine::releaseMemoryWhenIdle();
}

QCoro::Task<void> VideoHistoryPanel::reload()
{
    const QPointer<VideoHistoryPanel> self(this);
    const quint64 listing = ++listing_;
    grid_->reset(0);
    showPhase(Phase::Loading);
    // What every card shares (its faces' glyphs, icons and play badge) is drawn while the list is
    // read, a part a turn: the first time in the process it takes several milliseconds, which the turn
    // that shows the first cards could not spare. A list read sooner waits for it.
    looksReady_ = false;
    entriesWaiting_ = false;
    prepareLooksFrom(0, listing);
    auto found = std::make_shared<QList<QVariantMap>>();
    bool failed = false;
    // Named: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    std::function<void()> list = [found] { *found = VideoStorageService::instance().listVideosNow(); };
    try {
        co_await WorkerThread::run(std::move(list));
    } catch (...) {
        failed = true;
        GenerationSupport::debug(QStringLiteral("Video history: ") +
                                 describeFailure(std::current_exception()));
    }
    // A later listing takes over from this one.
    if (!self || listing != listing_)
        co_return;
    if (failed) {
        showPhase(Phase::Failed);
        emit listed();
        co_return;
    }
    entries_ = std::move(*found);
    if (looksReady_)
        showEntries();
    else
        entriesWaiting_ = true;
}

std::function<void()> VideoHistoryPanel::reloadWhenDeleted()
{
    return [self = QPointer<VideoHistoryPanel>(this)] {
        if (self)
            self->reload();
    };
}

void VideoHistoryPanel::showEntries()
{
    const QString count = QString::number(entries_.size());
    subtitle_->setText(count + QStringLiteral(" video (") + count + QStringLiteral(" đã tạo)"));
    if (entries_.isEmpty() && !empty_) {
        auto* emptyTitle = new QLabel(QStringLiteral("Chưa có video nào"));
        emptyTitle->setObjectName(QStringLiteral("historyEmptyTitle"));
        TextStyles::apply(emptyTitle, 17, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
        auto* emptyNote = new QLabel(QStringLiteral("Video đã tạo sẽ hiển thị ở đây"));
        TextStyles::apply(emptyNote, 13, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
        empty_ =
            centredColumn({iconLabel(Glyph::kVideoLibrary, 72, Colors::translucent(AppTheme::kPrimary, 150)),
                           emptyTitle, emptyNote});
        empty_->setObjectName(QStringLiteral("historyEmpty"));
        body_->addWidget(empty_);
    }
    body_->setCurrentWidget(entries_.isEmpty() ? empty_ : static_cast<QWidget*>(grid_));
    if (entries_.isEmpty()) {
        showPhase(Phase::Loaded);
        emit listed();
        return;
    }
    // The list shows first, its cards a turn later: by then the grid has its size, and the veil of a
    // paused card (alike on every card of a size) is drawn in a turn of its own.
    pages_->setCurrentWidget(list_);
    inLaterTurn(listing_, [this] {
        InlineVideoCard::prepareVeil(grid_->cellSizeFor(int(entries_.size())), devicePixelRatioF());
        inLaterTurn(listing_, [this] {
            showPhase(Phase::Loaded);
            grid_->reset(int(entries_.size()));
            emit listed();
        });
    });
}

void VideoHistoryPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followWindow();
}

void VideoHistoryPanel::followWindow()
{
    QWindow* handle = window()->windowHandle();
    if (handle != window_) {
        if (window_) {
            window_->removeEventFilter(this);
            disconnect(window_, nullptr, this, nullptr);
        }
        window_ = handle;
        if (handle) {
            // Without a window manager a minimised window stays mapped and exposed, and only its
            // state says so; an unmapped one is no longer exposed, and no widget is hidden.
            handle->installEventFilter(this);
            connect(handle, &QWindow::windowStateChanged, this, &VideoHistoryPanel::holdCards);
            connect(handle, &QWindow::visibleChanged, this, &VideoHistoryPanel::holdCards);
        }
    }
    holdCards();
}

bool VideoHistoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange))
        holdCards();
    return QWidget::eventFilter(watched, event);
}

void VideoHistoryPanel::holdCards()
{
    const bool held = window_ && (!window_->isVisible() || !window_->isExposed() ||
                                  (window_->windowStates() & Qt::WindowMinimized));
    if (held == held_)
        return;
    held_ = held;
    for (int index : grid_->builtIndexes())
        if (auto* card = qobject_cast<InlineVideoCard*>(grid_->cell(index)))
            card->setHeld(held);
}

void VideoHistoryPanel::prepareLooksFrom(int step, quint64 listing)
{
    inLaterTurn(listing, [this, step, listing] {
        if (InlineVideoCard::prepareLooks(devicePixelRatioF(), step)) {
            prepareLooksFrom(step + 1, listing);
            return;
        }
        looksReady_ = true;
        if (std::exchange(entriesWaiting_, false))
            showEntries();
    });
}

void VideoHistoryPanel::inLaterTurn(quint64 listing, std::function<void()> work)
{
    QMetaObject::invokeMethod(
        this,
        [this, listing, work = std::move(work)] {
            // A later listing has taken over.
            if (listing == listing_)
                work();
        },
        Qt::QueuedConnection);
}

void VideoHistoryPanel::showPhase(Phase phase)
{
    phase_ = phase;
    if (phase == Phase::Failed && !failed_) {
        auto* failedText = new QLabel(QStringLiteral("Không thể tải danh sách video"));
        failedText->setObjectName(QStringLiteral("historyFailedText"));
        TextStyles::apply(failedText, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
        failed_ = centredColumn({iconLabel(Glyph::kErrorOutline, 48, QColor(0xE5, 0x39, 0x35)), failedText});
        pages_->addWidget(failed_);
    }
    pages_->setCurrentWidget(phase == Phase::Loading  ? spinnerPage_
                             : phase == Phase::Failed ? failed_
                                                      : list_);
}

} // namespace velantis
