#pragma once

#include <QWidget>

#include <memory>

namespace velantis {

class WfInlinePlayer;
class WfNode;
class WfPreviewPicture;

// "XEM TRƯỚC" of the property panel: what the node holds, in a frame of its colour, with the caption
// "Nhấn ảnh để xem to hơn"; hidden while the node holds no bytes. A video node plays its bytes in a
// WfInlinePlayer, kept through every sync and made anew only when the node's bytes change; any other
// node shows its bytes as a picture fitted across the panel, at most 300 high, decoded off the UI
// thread at that size (a broken-image box when they hold no picture). A tap on the frame emits
// tapped(). UI thread only.
class WfNodePreview final : public QWidget {
    Q_OBJECT
public:
    enum class Look { None, Decoding, Picture, Broken, Video };

    static constexpr int kMaxHeight = 300;

    explicit WfNodePreview(std::shared_ptr<WfNode> node, QWidget* parent = nullptr);

    void sync();
    Look look() const;
    // The player of a video node; nullptr otherwise.
    WfInlinePlayer* player() const { return player_; }

signals:
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<WfNode> node_;
    QWidget* frame_;
    WfPreviewPicture* picture_ = nullptr;
    WfInlinePlayer* player_ = nullptr;
};

} // namespace velantis
