#pragma once

#include <QAbstractButton>
#include <QImage>

namespace velantis {

// One choice of the create-video form's scenario and model rows: a 64 x 80 picture with rounded
// corners and its name under it. Selected, it has a gold frame with a soft glow and its name in
// bold dark gold; otherwise a light border and a grey name. Without a picture it shows its glyph on
// a light fill (gold when selected). It does not select itself: a click emits clicked() and whoever
// holds the choice calls setSelected().
class ChoiceTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kPictureSize{64, 80};

    ChoiceTile(const QString& name, char16_t glyph, QWidget* parent = nullptr);

    // A null image shows the glyph.
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !picture_.isNull(); }
    // Keeps the top of a picture taller than the tile (people's heads) instead of its middle.
    void setTopAnchored(bool topAnchored);
    // An own-picture tile: a thicker border when not selected and a faint gold fill when selected.
    void setOwnPicture(bool own);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QImage picture_;
    bool topAnchored_ = false;
    bool own_ = false;
    bool selected_ = false;
};

} // namespace velantis
