#pragma once

#include <QAbstractButton>

namespace velantis {

// A card-wide row of the create-video form: a glyph, a title, a line saying what the current value
// means and a switch at the right. A click anywhere on the row, or Space, emits clicked(); the row
// does not flip itself: whoever holds the value calls setOn().
class SwitchRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchRow(const QString& title, QWidget* parent = nullptr);

    void setOn(bool on, char16_t glyph, const QString& line);
    bool isOn() const { return on_; }
    QString line() const { return line_; }
    char16_t glyph() const { return glyph_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    char16_t glyph_ = 0;
    QString line_;
};

} // namespace velantis
