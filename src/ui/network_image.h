#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>

namespace velantis {

class ScaledPicture;

// A picture shown by address (stock photos, notification pictures, the profile photo, QR images
// and bank logos). Only http and https addresses are fetched, through HttpClient (whose own rules
// then apply); any other scheme (file:, qrc:, data: …) fails at once without reading anything. The
// answer must decode as an image; it is decoded on a worker at the size shown. While loading, and after
// a failure, a quiet placeholder shows.
// Setting another address drops the answer of the previous one. UI thread only.
class NetworkImage final : public QWidget {
    Q_OBJECT
public:
    enum class Status { Empty, Loading, Loaded, Failed };
    enum class Fit { Cover, Contain };

    static constexpr std::chrono::milliseconds kTimeout{30000};
    static constexpr qint64 kMaxBytes = 20LL * 1024 * 1024;

    explicit NetworkImage(QWidget* parent = nullptr);

    static bool isLoadable(const QUrl& url);

    void setUrl(const QUrl& url);
    QUrl url() const { return url_; }
    Status status() const { return status_; }
    QImage image() const { return image_; }

    void setFit(Fit fit);
    void setCornerRadius(int radius);

signals:
    void statusChanged(velantis::NetworkImage::Status status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<void> load(QPointer<NetworkImage> self, QUrl url, quint64 generation);
    void setStatus(Status status);
    void showDecoded();

    QUrl url_;
    Status status_ = Status::Empty;
    QImage image_;
    ScaledPicture* picture_;
    Fit fit_ = Fit::Cover;
    int cornerRadius_ = 0;
    quint64 generation_ = 0;
};

} // namespace velantis
