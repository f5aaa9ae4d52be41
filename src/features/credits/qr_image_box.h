#pragma once

#include <QUrl>
#include <QWidget>

namespace velantis {

class BusySpinner;
class NetworkImage;

// The payment QR image by address in a fixed square: a spinner while it loads, the image when it
// has arrived, "Lỗi tải QR" when it could not be had.
class QrImageBox final : public QWidget {
    Q_OBJECT
public:
    QrImageBox(const QUrl& url, int side, QWidget* parent = nullptr);

    NetworkImage* image() const { return image_; }
    bool isSpinning() const;
    bool showsError() const;

private:
    void showStatus();

    NetworkImage* image_;
    BusySpinner* spinner_;
    QWidget* error_;
};

} // namespace velantis
