#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace velantis {

class ScaledPicture;

// One tile of the property panel's model or background list: the preset's picture cropped to fill a
// box of `pictureSize` (read from the assets folder and decoded off the UI thread; a grey box with
// `fallbackIcon` while it is missing), the preset's name and a round selection dot. Selected, it takes
// a tint, border, name and dot in the node's colour. A click emits clicked(); the selection is set
// only by setSelected(). UI thread only.
class WfPresetTile final : public QAbstractButton {
    Q_OBJECT
public:
    WfPresetTile(const QString& name, const QString& assetPath, QSize pictureSize,
                 const QString& fallbackIcon, const QColor& nodeColor, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    bool hasPicture() const { return !image_.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QSize pictureSize_;
    QString fallbackIcon_;
    QColor nodeColor_;
    ScaledPicture* picture_;
    QImage image_;
    bool selected_ = false;
};

} // namespace velantis
