#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

// rlottie's C handle (rlottie_capi.h).
struct Lottie_Animation_S;

namespace velantis {

struct LottieFunctions;

// Destroys an animation through the library that made it.
struct LottieRelease {
    const LottieFunctions* lottie = nullptr;
    void operator()(Lottie_Animation_S* animation) const;
};

// A looping vector animation from a Lottie JSON file, drawn through rlottie. The animation runs on
// the clock from the moment it is loaded, one loop after another; while the view is shown a timer at
// the animation's frame rate repaints it. Each frame is rendered at the view's size and device pixel
// ratio, keeping the animation's aspect ratio, centred. A file that is missing or not a usable
// animation leaves the view empty (nothing drawn), and so does a system without rlottie: the library
// is opened at the first load, not with the module. UI thread only.
class LottieView final : public QWidget {
    Q_OBJECT
public:
    explicit LottieView(QWidget* parent = nullptr);
    ~LottieView() override;

    // False, and nothing drawn, when `path` holds no usable animation.
    bool load(const QString& path);
    bool isLoaded() const { return animation_ != nullptr; }
    // The animation's own size; empty when nothing is loaded.
    QSize designSize() const { return designSize_; }
    QSize sizeHint() const override;

    // The rlottie library later loads resolve their functions from, by file name or soname; empty
    // for the system's. Views that already hold an animation keep drawing it.
    static void setLibrary(const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    size_t currentFrame() const;
    void updateTimer();

    std::unique_ptr<Lottie_Animation_S, LottieRelease> animation_;
    QSize designSize_;
    double frameRate_ = 0;
    size_t frameCount_ = 0;
    QElapsedTimer clock_;
    QTimer tick_;
    QImage rendered_;
    size_t renderedFrame_ = 0;
};

} // namespace velantis
