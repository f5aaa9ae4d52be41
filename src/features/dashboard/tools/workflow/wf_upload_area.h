#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <optional>

namespace velantis {

class ScaledPicture;

// The tappable area of an upload node in the property panel. Without bytes: 80 high, an upload icon
// and "Tap để chọn ảnh" inside a light border. With bytes: 130 high inside a border of the node's
// colour, the picture cropped to fill (decoded off the UI thread at the size shown), a file icon for
// bytes that are no picture by their signature, or a broken-image icon for a picture that does not
// decode. A click emits clicked(). UI thread only.
class WfUploadArea final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Empty, Decoding, Picture, File, Broken };

    explicit WfUploadArea(const QColor& nodeColor, QWidget* parent = nullptr);

    // The same bytes as before do nothing.
    void setBytes(const std::optional<QByteArray>& bytes);
    Look look() const;

    QSize sizeHint() const override;

signals:
    void pictureReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor nodeColor_;
    ScaledPicture* picture_;
    QImage image_;
    bool hasBytes_ = false;
    bool isFile_ = false;
};

} // namespace velantis
