#pragma once

#include <QImage>
#include <QWidget>

namespace velantis {

// The product's logo: the "logo.jpg" asset of the assets folder, drawn with rounded corners at a
// fixed square size. Without the asset a gold mark with the initial stands in.
class BrandLogo final : public QWidget {
    Q_OBJECT
public:
    explicit BrandLogo(int side, QWidget* parent = nullptr);

    static constexpr const char* kAssetName = "logo.jpg";

    bool hasAsset() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace velantis
