#pragma once

#include <QColor>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

namespace velantis {

// Text wrapped into at most `maxLines` lines of the width it is given, the last one cut with an
// ellipsis when the text goes on. Its height follows its width. The lines are laid out once for a
// text, font and width and drawn from that layout after, so that painting it again (over a playing
// video) costs little. Mouse events pass to the parent.
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const QColor& color);
    // The lines as drawn at the current width.
    QStringList shownLines() const;

    // `text` laid out in `width`: at most `maxLines` lines, the last one elided if the text goes on.
    static QStringList lines(const QString& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    // The lines laid out for the current text, font and width; empty until the next paint.
    QList<QStaticText> laidOut_;
    QColor color_;
    int maxLines_;
};

} // namespace velantis
