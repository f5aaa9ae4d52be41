/*
 * Declares the production WfServices. Each override here is defined in the source as a forward to
 * one program service, so a test can substitute another WfServices without touching the executor.
 * The only member work beyond forwarding is the sign-in connection made at construction and the
 * file read behind loadAsset.
 */
#pragma once

#include "core/workflow/wf_services.h"

namespace velantis {

// The program's own services behind node execution: AuthClient for who is signed in, CreditService,
// AiService, PosePrompts, ApiService, the assets folder (Paths), ImageGalleryService and
// VideoStorageService. Holds nothing of its own. UI thread only.
class WfProductServices final : public WfServices {
    Q_OBJECT

public:
    // Connects to AuthClient's sign-in changes on construction, so it must be built where
    // AuthClient::instance() can be reached.
    explicit WfProductServices(QObject* parent = nullptr);

    // Empty when nobody is signed in.
    QString signedInUid() const override;
    qint64 nodeCost(const QString& typeId) const override;
    QCoro::Task<int> credits() override;
    QCoro::Task<bool> isLocked() override;
    // The uid given is the one charged, whoever is signed in at the time.
    QCoro::Task<ChargeOutcome> chargeNode(QString typeId, QString nodeName, QString uid) override;

    QCoro::Task<std::optional<QByteArray>> removeBackground(QByteArray image) override;
    QCoro::Task<std::optional<QByteArray>> extractClothing(QByteArray image, QString mimeType) override;
    QCoro::Task<ClothingAnalysis> analyzeClothing(QByteArray image) override;
    QCoro::Task<std::optional<QByteArray>> applyCustomerFace(QByteArray target, QByteArray face) override;
    QString randomPose(const QString& category) override;
    QCoro::Task<QByteArray> generateTryonImage(QByteArray background, QByteArray clothing,
                                               std::optional<QString> compositePrompt, QByteArray modelImage,
                                               QString modelDescription) override;
    QCoro::Task<std::optional<QByteArray>> imageToImage(QList<QByteArray> references, QString prompt,
                                                        QString aspectRatio,
                                                        std::optional<QString> model) override;
    QCoro::Task<std::optional<QByteArray>> generateImage(QString prompt, QString aspectRatio,
                                                         std::optional<QString> model) override;
    QString buildVideoPrompt(QString scene, QString clothing, QStringList motions) override;
    // The start bytes also decide which of two AiService video calls is made.
    QCoro::Task<QByteArray> generateVideo(int durationSeconds, bool generateAudio, QString prompt,
                                          QByteArray startImage, QString quality,
                                          QString aspectRatio) override;
    QCoro::Task<std::optional<QByteArray>> multiAngleGrid(QByteArray clothing, QByteArray model) override;
    QCoro::Task<std::optional<QByteArray>> multiAnglePose(QByteArray clothing, QByteArray model,
                                                          QString pose) override;

    QList<QVariantMap> modelPresets() const override;
    QList<QVariantMap> backgroundPresets() const override;
    // Throws AppException when the file cannot be opened.
    QByteArray loadAsset(const QString& relativePath) override;

    QCoro::Task<QString> saveImage(QByteArray bytes, QString kind) override;
    QCoro::Task<QString> saveVideo(QByteArray bytes, QString videoId) override;
    QCoro::Task<void> saveVideoMetadata(QString videoId, QVariantMap metadata) override;
};

} // namespace velantis
