#pragma once

#include <QWidget>

class QScrollArea;
class QVariantAnimation;

namespace velantis {

class FadeSlideEffect;

// The frame shared by the sign-in and registration pages: the warm account background and, centred
// and scrollable, one card that fades in and slides up once when the page is made (900 ms).
//   wide   (the page more than 900 pixels wide): a card of at most 1000 pixels, the brand pane and
//          the form side by side, sharing the width equally at the same height;
//   narrow (900 or less): a slightly translucent card of at most 420 pixels around the form alone.
class AccountPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;
    static constexpr int kWideMaxWidth = 1000;
    static constexpr int kNarrowMaxWidth = 420;
    static constexpr int kEntryMs = 900;
    static constexpr qreal kEntrySlide = 0.15;

    AccountPage(QWidget* brandPane, QWidget* form, QWidget* parent = nullptr);

    bool isWide() const { return wide_; }
    QWidget* card() const { return card_; }
    QVariantAnimation* entryAnimation() const { return entry_; }
    // The entry animation's current opacity (0 to 1) and downward slide (0.15 to 0, a fraction of
    // the card's height).
    qreal fade() const;
    qreal slide() const;

signals:
    void wideChanged(bool wide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
    void applyEntry(qreal progress);

    QWidget* brandPane_;
    QWidget* formPane_;
    QWidget* card_;
    QWidget* holder_;
    QScrollArea* scroll_;
    FadeSlideEffect* effect_;
    QVariantAnimation* entry_;
    bool wide_ = false;
};

} // namespace velantis
