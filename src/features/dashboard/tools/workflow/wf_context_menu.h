#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace velantis {

// The canvas's right-click menu, drawn inside the window on its overlay layer (a top-level popup
// would draw black where no compositor runs). It covers the window without dimming it: a click
// outside the menu or Escape closes it with no choice. chosen() gives the entry's value ("text_prompt",
// "upload_clothing", "gen_video" or "run"); the run entry takes no click while disabled. It deletes
// itself once closed.
class WfContextMenu final : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString emoji;
        QString label;
        QString value;
    };

    WfContextMenu(QWidget* anyWidget, QPoint globalPos, bool runEnabled);

    static const QList<Entry>& entries();
    void open();
    void choose(const QString& value);
    void dismiss();
    bool isRunEnabled() const { return runEnabled_; }
    // The menu's box in the window, and each entry's row.
    QRect menuRect() const { return menu_; }
    QRect rowRect(int index) const;

signals:
    void chosen(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowAt(QPoint point) const;

    QRect menu_;
    bool runEnabled_;
    int hovered_ = -1;
};

} // namespace velantis
