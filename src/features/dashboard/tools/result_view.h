#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QWidget>

class QVariantAnimation;

namespace velantis {

class AppButton;
class ScaledPicture;

// A tool's result panel: the whole result scaled to fit inside a highlighted border, with a small
// "Tải về" button in a corner that emits saveRequested(); without a result, a placeholder (an icon
// over a title and a smaller line), or while busy a progress circle over them.
class ResultView final : public QWidget {
    Q_OBJECT
public:
    enum class Corner { BottomRight, TopRight };

    explicit ResultView(QWidget* parent = nullptr);

    void setPlaceholder(char16_t glyph, const QString& title, const QString& subtitle = QString(),
                        bool faded = false);
    void setBusyTexts(const QString& title, const QString& subtitle = QString());
    void setBusy(bool busy);
    // Shows the picture in `bytes`, decoded on a worker at the size it is drawn when they changed; empty
    // bytes show the placeholder. Bytes are a result at once, whether or not they hold a picture: the
    // border and the save button show, and the picture follows when it is read (pictureReady()).
    void setImage(const QByteArray& bytes);
    bool isDecoding() const;
    void setResultBorder(QRgb colour) { resultBorder_ = colour; }
    // Where the save button sits, and whether it is the dark kind.
    void setSaveButton(Corner corner, bool dark);

    bool hasResult() const { return !shownBytes_.isEmpty(); }
    bool isBusy() const { return busy_; }
    QString placeholderTitle() const { return busy_ ? busyTitle_ : title_; }
    AppButton* saveButton() const { return save_; }
    // The rectangle the result is drawn in.
    QRect imageRect() const;

signals:
    void saveRequested();
    void pictureReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSaveButton();
    QSize pictureBound() const;
    void makeSaveButton(bool dark);

    char16_t glyph_ = 0;
    QString title_;
    QString subtitle_;
    bool faded_ = false;
    QString busyTitle_;
    QString busySubtitle_;
    bool busy_ = false;
    QByteArray shownBytes_;
    QImage image_;
    ScaledPicture* picture_;
    QRgb resultBorder_;
    Corner corner_ = Corner::BottomRight;
    AppButton* save_ = nullptr;
    QVariantAnimation* turn_;
    qreal phase_ = 0;
};

} // namespace velantis
