#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <memory>
#include <utility>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace velantis {

class Chip;
class ElidedLabel;
class UploadGalleryGrid;
class WfBoundDropdown;
class WfBoundTextArea;
class WfNode;
class WfPresetTile;
class WfUploadArea;
class WorkflowBuilderScreenState;

// The configuration section of the property panel for one node, chosen by its type: upload tabs with
// the upload area or the gallery grid, a note, a prompt, model or background tiles, the automatic
// pose, the video, image, upscale and multi-angle settings, or the type's description. Its controls
// are made once for the node and sync() only shows the node's values on them, so a field being typed
// in keeps its caret and focus through every change of the graph or a run; a part that some value
// hides is synced only while it shows (the pose list in single mode), and the gallery grid is made the
// first time its tab shows and then kept.
// Writes go into the node in place and are told to the graph; the unsaved timer is restarted by a
// gallery choice only. While the screen refuses edits (an open loads), every control writes nothing
// and the screen says why; no control is disabled, so the focus stays where it was. UI thread only.
class WfNodeConfigView final : public QWidget {
    Q_OBJECT
public:
    WfNodeConfigView(std::shared_ptr<WfNode> node, WorkflowBuilderScreenState& state,
                     QWidget* parent = nullptr);
    ~WfNodeConfigView() override;

    // True when a list shown for the first time wrote its first value into the node: the caller tells
    // the graph once its own sync is over.
    bool sync();

    // What a tap on a picture of the gallery grid hands over.
    void chooseGalleryImage(const QByteArray& bytes);
    // The upload source tab the node's `_uploadTab` stands for: 0, 1, or -1 for any other value.
    static int uploadTab(const WfNode& node);
    // The tile a stored preset index selects: the index itself for a whole number below `count`, 0
    // when absent, -1 for anything else.
    static int selectedTile(const WfNode& node, const QString& key, int count);
    // What the line under an upload's picture says: the file's name, else the size in whole KB.
    static QString uploadLine(const WfNode& node);

    // The gallery grid once the "Thư viện" tab has shown; nullptr before.
    UploadGalleryGrid* galleryGrid() const { return galleryGrid_; }
    QList<WfPresetTile*> tiles() const { return tiles_; }
    WfUploadArea* uploadArea() const { return uploadArea_; }

private:
    void buildUpload(QVBoxLayout* layout);
    void buildTiles(QVBoxLayout* layout, bool models);
    void buildAutoPose(QVBoxLayout* layout);
    void buildGenVideo(QVBoxLayout* layout);
    void buildGenImage(QVBoxLayout* layout);
    void buildMultiAngle(QVBoxLayout* layout);
    WfBoundTextArea* textArea(QVBoxLayout* layout, const QString& key, const QString& hint);
    WfBoundDropdown* dropdown(QVBoxLayout* layout, const QString& key);
    // Writes one setting and tells the graph; the unsaved timer is left alone.
    void write(const QString& key, const QVariant& value);
    void syncUpload();
    // An expansion's button is disabled while its request waits.
    void syncExpandButtons();
    void syncAutoPose();

    std::shared_ptr<WfNode> node_;
    WorkflowBuilderScreenState& state_;
    QList<WfBoundTextArea*> textAreas_;
    // Each "AI Mở Rộng" button with the field it expands.
    QList<std::pair<QAbstractButton*, WfBoundTextArea*>> expandButtons_;
    // The lists shown whatever the settings.
    QList<WfBoundDropdown*> dropdowns_;

    // Upload nodes.
    Chip* uploadTab_ = nullptr;
    Chip* galleryTab_ = nullptr;
    QWidget* uploadPart_ = nullptr;
    QWidget* galleryPart_ = nullptr;
    QVBoxLayout* galleryLayout_ = nullptr;
    WfUploadArea* uploadArea_ = nullptr;
    QWidget* fileLine_ = nullptr;
    ElidedLabel* fileName_ = nullptr;
    UploadGalleryGrid* galleryGrid_ = nullptr;

    // select_model and select_background.
    QList<WfPresetTile*> tiles_;
    QString tileKey_;

    // auto_pose.
    QWidget* poseWaiting_ = nullptr;
    QWidget* poseResult_ = nullptr;
    Chip* poseCategory_ = nullptr;
    QLabel* posePrompt_ = nullptr;

    // gen_video.
    QAbstractButton* audio_ = nullptr;
    QWidget* videoResult_ = nullptr;

    // multi_angle.
    QWidget* posePart_ = nullptr;
    WfBoundDropdown* pose_ = nullptr;
    QLabel* angleExplanation_ = nullptr;
};

} // namespace velantis
