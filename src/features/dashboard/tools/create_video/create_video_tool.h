#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"
#include "ui/file_dialogs.h"

namespace velantis {

class PeriodicTimer;

// The create-video tool's state: the form's choices, the garment photo, the pipeline's cache and the
// progress the full-window overlay shows. pickImage() lets the user choose the garment photo; the
// form and the pipeline that use the rest come with the create-video tool itself.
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

    // What pickImage needs of the screen: the platform's picker and a red floating snack bar.
    struct Hooks {
        std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>(FileDialogs::ImageOptions)> pick;
        std::function<void(QString)> showFailure;
    };

    static constexpr int kPickDelayMs = 300;
    static const FileDialogs::ImageOptions kPickOptions;

    CreateVideoTool(Hooks hooks, QObject* parent);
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
    std::unique_ptr<PeriodicTimer> elapsedTimer;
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
    Hooks hooks_;
};

} // namespace velantis
