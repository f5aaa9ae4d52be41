#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QWindow;

namespace velantis {

class AppButton;
class VirtualGrid;

// The video history tab: the library's videos, newest first, as a grid of InlineVideoCards (4
// columns) under a header with their number and a "Tạo video" button; a spinner while the library is
// listed, a message when that fails, and an empty state without videos. The library is listed off
// the UI thread when the panel is made (each entry of the tab) and after a delete. Cards, and so
// players, exist only for the rows in view and one row around them; cards scrolled out of that range
// show the videos scrolled into it. While its window is out of sight (minimised, unmapped, not
// exposed) every card is held, those made meanwhile too. UI thread only.
class VideoHistoryPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Loading, Failed, Loaded };

    explicit VideoHistoryPanel(std::function<void()> onCreateVideo, QWidget* parent = nullptr);
    // Leaving the tab gives back what its players took (MediaEngine::releaseMemoryWhenIdle).
    ~VideoHistoryPanel() override;

    // Lists the library again and shows it; the grid makes its cards anew.
    QCoro::Task<void> reload();

    Phase phase() const { return phase_; }
    const QList<QVariantMap>& entries() const { return entries_; }
    QLabel* subtitle() const { return subtitle_; }
    AppButton* createButton() const { return create_; }
    VirtualGrid* grid() const { return grid_; }
    // Made the first time the library is listed empty; null before.
    QWidget* emptyView() const { return empty_; }

    // Whether the window is out of sight, so that the cards are held.
    bool cardsHeld() const { return held_; }

signals:
    // After each listing has been shown, or has failed.
    void listed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the window the panel is shown in, and holds or frees the cards as it leaves or comes
    // into sight.
    void followWindow();
    void holdCards();
    // Makes the part `step` of what every card shares in a later turn, then the next, one a turn, for
    // the listing `listing`; then shows its entries if they came first.
    void prepareLooksFrom(int step, quint64 listing);
    // Shows the entries listed: the page of an empty library, or the grid and its cards.
    void showEntries();
    // Runs `work` in a later turn of the event loop, unless another listing has begun since `listing`.
    void inLaterTurn(quint64 listing, std::function<void()> work);
    void showPhase(Phase phase);
    // What a card does once its video is deleted: the library is listed again.
    std::function<void()> reloadWhenDeleted();

    std::function<void()> onCreateVideo_;
    QStackedWidget* pages_;
    QWidget* spinnerPage_ = nullptr;
    QWidget* list_ = nullptr;
    // The pages of a failed or empty listing are made when first shown: most openings show neither.
    QWidget* failed_ = nullptr;
    QStackedWidget* body_;
    QLabel* subtitle_;
    AppButton* create_;
    VirtualGrid* grid_;
    QWidget* empty_;
    QList<QVariantMap> entries_;
    Phase phase_ = Phase::Loading;
    quint64 listing_ = 0;
    // Whether the current listing's shared looks are all made, and whether its entries wait for them.
    bool looksReady_ = false;
    bool entriesWaiting_ = false;
    QPointer<QWindow> window_;
    bool held_ = false;
};

} // namespace velantis
