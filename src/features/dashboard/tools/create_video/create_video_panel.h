#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QVariantAnimation;

namespace velantis {

class AppButton;
class Chip;
class ChoiceTile;
class CreateVideoTool;
class SwitchRow;
class UploadTile;

// The create-video form, top to bottom: the garment's upload card beside the preview card, the
// scenario and model choices, the music and bust switches, the advanced texts for own pictures,
// quality and length, and the generate section. It shows the tool's fields and writes the user's
// choices into them; nothing of it is saved to the user's settings. Made anew each time the tab is
// entered; the tool keeps the values.
class CreateVideoPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAdvancedAnimationMs = 300;

    CreateVideoPanel(CreateVideoTool& tool, QWidget* parent = nullptr);

    UploadTile* uploadTile() const { return upload_; }
    QLabel* fileNameLabel() const { return fileName_; }
    QWidget* clearButton() const { return clear_; }
    UploadTile* previewArea() const { return preview_; }
    AppButton* savePreviewButton() const { return savePreview_; }
    // The values of "Kịch bản", "Người mẫu", "Định dạng" and "Thời lượng".
    const QList<QLabel*>& infoValues() const { return infoValues_; }
    const QList<ChoiceTile*>& scenarioTiles() const { return scenarioTiles_; }
    const QList<ChoiceTile*>& modelTiles() const { return modelTiles_; }
    ChoiceTile* ownSceneTile() const { return ownScene_; }
    ChoiceTile* ownModelTile() const { return ownModel_; }
    SwitchRow* audioRow() const { return audio_; }
    SwitchRow* bustRow() const { return bust_; }
    QWidget* advancedCard() const { return advanced_; }
    QWidget* sceneBlock() const { return sceneBlock_; }
    QWidget* characterBlock() const { return characterBlock_; }
    QPlainTextEdit* sceneText() const { return sceneText_; }
    QPlainTextEdit* characterText() const { return characterText_; }
    const QList<QPushButton*>& qualityChips() const { return qualityChips_; }
    QLabel* durationValue() const { return durationValue_; }
    QLabel* surchargeBadge() const { return surcharge_; }
    QSlider* durationSlider() const { return slider_; }
    const QList<Chip*>& countChips() const { return countChips_; }
    AppButton* generateButton() const { return generate_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildUploadCard();
    QWidget* buildPreviewCard();
    QWidget* buildSettingsCard();
    QWidget* buildCustomInputs();
    QWidget* buildResolutionPicker();
    QWidget* buildGenerateButton();
    void sync();
    void showAdvanced(bool shown);
    void savePreview();
    void showFileName();

    CreateVideoTool& tool_;
    UploadTile* upload_ = nullptr;
    QWidget* clear_ = nullptr;
    QLabel* fileName_ = nullptr;
    UploadTile* preview_ = nullptr;
    AppButton* savePreview_ = nullptr;
    QList<QLabel*> infoValues_;
    QList<ChoiceTile*> scenarioTiles_;
    QList<ChoiceTile*> modelTiles_;
    ChoiceTile* ownScene_ = nullptr;
    ChoiceTile* ownModel_ = nullptr;
    SwitchRow* audio_ = nullptr;
    SwitchRow* bust_ = nullptr;
    QWidget* advanced_ = nullptr;
    QWidget* sceneBlock_ = nullptr;
    QWidget* characterBlock_ = nullptr;
    QPlainTextEdit* sceneText_ = nullptr;
    QPlainTextEdit* characterText_ = nullptr;
    QVariantAnimation* advancedAnimation_ = nullptr;
    bool advancedShown_ = false;
    QList<QPushButton*> qualityChips_;
    QLabel* durationValue_ = nullptr;
    QLabel* surcharge_ = nullptr;
    QSlider* slider_ = nullptr;
    QList<Chip*> countChips_;
    AppButton* generate_ = nullptr;
    QByteArray shownGarment_;
    QByteArray shownPreview_;
    QByteArray shownOwnScene_;
    QByteArray shownOwnModel_;
};

} // namespace velantis
