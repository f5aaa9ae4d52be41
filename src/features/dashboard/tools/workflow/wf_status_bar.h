#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace velantis {

// The bar under the canvas: hidden while its text is empty, and as tall as the lines of its text;
// while a run goes, a progress circle before the text and a progress bar after it, both showing the
// progress when above 0 and spinning otherwise.
class WfStatusBar final : public QWidget {
    Q_OBJECT
public:
    explicit WfStatusBar(QWidget* parent = nullptr);

    void showStatus(const QString& text, bool running, double progress);
    QString text() const { return text_; }
    bool showsIndicators() const { return running_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool running_ = false;
    double progress_ = 0;
    double phase_ = 0;
    QVariantAnimation* spinner_;
};

} // namespace velantis
