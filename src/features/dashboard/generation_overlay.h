#pragma once

#include <QWidget>

class QLabel;

namespace velantis {

// What covers the whole dashboard, sidebar included, while a video is being made: a dark veil with a
// white card showing the looping animation, the status's title and subtitle, the elapsed time and
// the expected duration. It takes every tap, so nothing behind it can be used meanwhile.
class GenerationOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 360;

    explicit GenerationOverlay(QWidget* parent);

    // Shows `status` (a title, optionally "\n" and a subtitle) and the elapsed seconds.
    void show(const QString& status, qint64 elapsedSeconds);

    // The text before the first line break (all of it without one).
    static QString titleOf(const QString& status);
    // The text after the last line break, or none (null) without one.
    static QString subtitleOf(const QString& status);
    // "<s> giây" below a minute, "<m> phút <s>s" from then on.
    static QString elapsedText(qint64 elapsedSeconds);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* elapsedLabel() const { return elapsed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* card_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* elapsed_;
};

} // namespace velantis
