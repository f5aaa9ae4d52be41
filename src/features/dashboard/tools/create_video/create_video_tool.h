#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "features/dashboard/tools/create_video/create_video_services.h"
#include "features/dashboard/tools/dashboard_tool.h"
#include "ui/file_dialogs.h"

namespace velantis {

class ClockTimer;

// The create-video tool's state: the form's choices, the garment photo, the pipeline's cache and the
// progress the full-window overlay shows, with the operations of the tool: picking the garment photo
// and generateVideo(), which turns it into a stored, charged video in five steps.
//
// The pipeline cache keeps the result of every step that completed, so that a run after a failure
// (from the resume dialog or the button) skips them; it is emptied by a successful run and by "Hủy"
// only. A run that has reached its video outlives the tool: it still stores the video and charges
// the user who started it, but shows nothing and keeps the cache as it was. The video is stored
// before it is charged, so a failed store charges nothing; a charge that could not be confirmed is
// told by showNotice(notConfirmedText()): the video is there, and the charge may have been taken.
// UI thread only.
class CreateVideoTool final : public DashboardTool {
    Q_OBJECT
public:
    // A built-in scenario choice of the form; its image lies under "assets/backgrounds/".
    struct ScenarioTile {
        QString id;
        QString name;
        char16_t icon;
        QString image;
    };

    // What the resume dialog shows: the completed step's line (none: no green box), the failed
    // step's line and the failure's text.
    struct ResumePrompt {
        std::optional<QString> completed;
        QString failedStep;
        QString error;
    };

    // What the tool needs of the screen. openCreditStore and openPreview push the credit store and the
    // video preview; askResume shows the resume dialog and answers true for "Tiếp tục", false for
    // "Hủy" and none when it went otherwise.
    struct Hooks {
        std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>(FileDialogs::ImageOptions)> pick;
        std::function<void(QString)> showFailure;
        // A message that is no failure, in the neutral dark bar.
        std::function<void(QString)> showNotice;
        std::function<void(QString)> showMissingGarment;
        // A red bar that stays, whose "Nạp xu" action calls `topUp`.
        std::function<void(QString text, std::function<void()> topUp)> showShortCredits;
        std::function<void()> openCreditStore;
        std::function<void(QString videoPath, QString videoId, QString description)> openPreview;
        std::function<QCoro::Task<std::optional<bool>>(ResumePrompt)> askResume;
        // The open-file dialog for one image: the file (empty bytes when it cannot be read), or none
        // when cancelled.
        std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>()> openImage;
    };

    static constexpr int kPickDelayMs = 300;
    static const FileDialogs::ImageOptions kPickOptions;

    static constexpr qsizetype kMinImageBytes = 5000;
    static constexpr std::chrono::seconds kSettleWait{5};
    static const QString kBustInstruction;
    static const QString kClothingPhrase;

    CreateVideoTool(Hooks hooks, CreateVideoServices services, QObject* parent);
    ~CreateVideoTool() override;

    static const QList<ScenarioTile>& builtInScenarios();

    // Lets the user pick the garment photo: ignored while a pick runs; after a short wait opens the
    // picker; a picture in another format than JPEG or PNG is converted to JPEG off the UI thread and
    // renamed to ".jpg"; one that cannot be decoded keeps the previous photo and says so. Nothing
    // changes once the dashboard is gone.
    QCoro::Task<void> pickImage();

    // The name a converted picture gets: its part before the last "." (all of it without one) + ".jpg".
    static QString jpegName(const QString& name);
    // The part of `name` after its last ".", lower-cased; "" without a dot.
    static QString extensionOf(const QString& name);

    // A tap on the own-scene or own-model tile: selected, it goes back to the first preset and
    // forgets the picture; otherwise a chosen picture becomes the selection, and a file that is no
    // picture (or empty) is refused with the pickers' red message and changes nothing.
    QCoro::Task<void> tapOwnScene();
    QCoro::Task<void> tapOwnModel();

    // One run of the pipeline, started by "TẠO VIDEO" and by "Tiếp tục"; nobody waits for it. A press
    // while a run checks the balance or runs is ignored.
    QCoro::Task<void> generateVideo();
    // Shows the resume dialog for the failed run and returns at once.
    void showResumeDialog(QString errorText);
    ResumePrompt resumePrompt(const QString& errorText) const;
    // Empties the pipeline cache; does not emit changed() by itself.
    void clearPipelineCache();

    // durationSeconds, or the base length of the price list when it is below 1.
    qint64 effectiveDuration() const;
    // The price of the seconds beyond the base length; none at or below it.
    std::optional<qint64> surcharge() const;
    // The name of the scenario tile or model preset with this id; the first one's for any other id.
    QString scenarioName(const QString& id) const;
    QString modelName(const QString& id) const;
    // The garment photo's type, looked up from its name only ("image.jpg" without one).
    static QString mimeTypeFor(const std::optional<QString>& fileName);
    // The run's model and scene as the preparation builds them; "custom" without its picture throws.
    QVariantMap runModel() const;
    QVariantMap runScene() const;

    // Applies the base length of a changed price list: a length still at the old base or at 8 follows
    // the new base; one the user chose stays.
    void applyBaseDuration(qint64 baseDurationSeconds);

    QString backgroundId = QStringLiteral("maychaybo");
    QString modelId = QStringLiteral("model_1");
    std::optional<QByteArray> clothingImage;
    std::optional<QString> clothingFileName;
    bool isPickingImage = false;
    bool isGenerating = false;
    QString generationStatus;
    qint64 elapsedSeconds = 0;
    std::unique_ptr<ClockTimer> elapsedTimer;
    bool generateAudio = true;
    bool enhanceBust = false;
    std::optional<QByteArray> customBackgroundImage;
    std::optional<QByteArray> customModelImage;
    QString customSceneController;
    QString customCharacterController;
    int pipelineStep = 0;
    QString pipelineStepLabel;
    std::optional<QByteArray> cachedClothing;
    std::optional<QString> cachedCategory;
    std::optional<QByteArray> cachedTryOn;
    std::optional<QByteArray> cachedComposite;
    std::optional<QString> cachedVideoPrompt;
    std::optional<QByteArray> cachedModelImage;
    std::optional<QByteArray> cachedBackgroundImage;
    std::optional<QVariantMap> cachedModel;
    std::optional<QVariantMap> cachedBackground;
    QList<ScenarioTile> scenarios;
    QList<QVariantMap> models;
    QString resolution = QStringLiteral("1080p");
    qint64 durationSeconds = 8;
    int videoCount = 1;

private:
    QCoro::Task<void> runSteps(CreateVideoServices services, QString runUid);
    QCoro::Task<void> askResume(ResumePrompt prompt);
    QCoro::Task<void> tapOwnTile(bool scene);

    Hooks hooks_;
    CreateVideoServices services_;
    bool checkingCredits_ = false;
};

} // namespace velantis
