#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "core/account/charge_outcome.h"
#include "core/generation/clothing_category.h"

namespace velantis {

// Everything node execution needs from the rest of the program: the account (who is signed in,
// prices, balance, lock flag, the charge), one generation operation per node type, the preset tables
// and their pictures, and the image gallery and video library. Operations fail as the services
// behind them do: generation and library failures are thrown (AppException or the service's own
// error); a balance that cannot be read answers 0 and a lock flag that cannot be read answers false.
// signedInUserChanged() follows every sign-in, sign-out and switch of user. UI thread only.
class WfServices : public QObject {
    Q_OBJECT

public:
    explicit WfServices(QObject* parent = nullptr) : QObject(parent) {}

    // ---- Account ----

    // The signed-in user's id, "" when nobody is signed in.
    virtual QString signedInUid() const = 0;
    // The price in credits of one run of a node type; 0 for a free type.
    virtual qint64 nodeCost(const QString& typeId) const = 0;
    // The balance for the price check; a failed read throws (TransportException), it is not 0.
    virtual QCoro::Task<int> credits() = 0;
    virtual QCoro::Task<bool> isLocked() = 0;
    // Charges `uid`'s account for one node (CreditService::deductForWorkflowNode).
    virtual QCoro::Task<ChargeOutcome> chargeNode(QString typeId, QString nodeName, QString uid) = 0;

    // ---- Generation ----

    virtual QCoro::Task<std::optional<QByteArray>> removeBackground(QByteArray image) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> extractClothing(QByteArray image, QString mimeType) = 0;
    virtual QCoro::Task<ClothingAnalysis> analyzeClothing(QByteArray image) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> applyCustomerFace(QByteArray target, QByteArray face) = 0;
    // A motion sentence for a garment category.
    virtual QString randomPose(const QString& category) = 0;
    // No composite prompt lets the operation place the model its own way.
    virtual QCoro::Task<QByteArray> generateTryonImage(QByteArray background, QByteArray clothing,
                                                       std::optional<QString> compositePrompt,
                                                       QByteArray modelImage, QString modelDescription) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> imageToImage(QList<QByteArray> references, QString prompt,
                                                                QString aspectRatio,
                                                                std::optional<QString> model) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> generateImage(QString prompt, QString aspectRatio,
                                                                 std::optional<QString> model) = 0;
    virtual QString buildVideoPrompt(QString scene, QString clothing, QStringList motions) = 0;
    // A start image is the video's first frame; an empty one means none, and the service chooses a
    // frame of its own. Yields the video's bytes.
    virtual QCoro::Task<QByteArray> generateVideo(int durationSeconds, bool generateAudio, QString prompt,
                                                  QByteArray startImage, QString quality,
                                                  QString aspectRatio) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> multiAngleGrid(QByteArray clothing, QByteArray model) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> multiAnglePose(QByteArray clothing, QByteArray model,
                                                                  QString pose) = 0;

    // ---- Presets ----

    // ModelPreset maps (id, name, image, prompt) in display order.
    virtual QList<QVariantMap> modelPresets() const = 0;
    // BackgroundPreset maps (id, name, image, compositePrompt, prompt) in display order.
    virtual QList<QVariantMap> backgroundPresets() const = 0;
    // The bytes of an asset file below the assets folder ("models/mau1.jpg"); throws when it cannot be
    // read.
    virtual QByteArray loadAsset(const QString& relativePath) = 0;

    // ---- Local libraries ----

    // Yields the saved file's path.
    virtual QCoro::Task<QString> saveImage(QByteArray bytes, QString kind) = 0;
    virtual QCoro::Task<QString> saveVideo(QByteArray bytes, QString videoId) = 0;
    virtual QCoro::Task<void> saveVideoMetadata(QString videoId, QVariantMap metadata) = 0;

signals:
    void signedInUserChanged();
};

} // namespace velantis
