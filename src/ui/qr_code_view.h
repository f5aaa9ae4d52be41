#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QWidget>

namespace velantis {

// A QR code of a text, drawn as square black modules on white with no gaps between them. The text's
// UTF-8 bytes are one 8-bit byte-mode segment at error-correction level L, in the smallest symbol
// version that holds them (ISO/IEC 18004, through libqrencode). The symbol fills the widget's
// square, keeping a quiet margin of `margin` pixels. Its accessible name is "qr code". libqrencode is
// opened when the first code is made, not with the module; without it nothing is encoded, as for a
// text that cannot be.
class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(const QString& text, int side, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // 0 when the text could not be encoded (nothing is drawn then).
    int version() const { return version_; }
    // Modules per side.
    int moduleCount() const { return width_; }
    bool isDark(int x, int y) const;
    void setMargin(int margin);

    // The libqrencode library later codes are made with, by file name or soname; empty for the
    // system's. UI thread only.
    static void setLibrary(const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int version_ = 0;
    int width_ = 0;
    QVector<bool> modules_;
    int margin_ = 0;
};

} // namespace velantis
