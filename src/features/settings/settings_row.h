#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace velantis {

class GlyphBadge;

// One row of a settings card: an icon in a tinted square, a title with an optional subtitle, then
// an optional value text, an optional trailing element, and a chevron while it is tappable without a
// trailing element. Only a tappable row reacts: a click, or Space / Return while it has the focus,
// emits clicked().
class SettingsRow final : public QWidget {
    Q_OBJECT
public:
    SettingsRow(char16_t icon, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Hidden while empty.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    // Hidden while empty.
    void setValue(const QString& value, const QColor& color);
    QString value() const;
    // Takes ownership; shown after the value, in place of the chevron.
    void setTrailing(QWidget* trailing);
    void setTappable(bool tappable);
    bool isTappable() const { return tappable_; }
    // The icon and the title in `color` (the accent otherwise).
    void setColor(const QColor& color);
    void setIcon(char16_t icon);
    GlyphBadge* icon() const { return icon_; }
    bool showsChevron() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateChevron();

    GlyphBadge* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* value_;
    GlyphBadge* chevron_;
    QHBoxLayout* layout_;
    QWidget* trailing_ = nullptr;
    bool tappable_ = false;
    bool hovered_ = false;
};

} // namespace velantis
