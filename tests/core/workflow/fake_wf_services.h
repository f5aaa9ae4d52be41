#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <optional>

#include "core/workflow/wf_services.h"

namespace velantis::test {

// Node execution's services, scripted and recorded. Every call is logged in order with its arguments
// (op name as the method's name); generation operations answer `image` (a real PNG) unless `results`
// names another answer for the op, and throw the next of `failures[op]` first when there is one.
// Assets answer assetBytes(path) unless listed in `missingAssets`. onCall runs inside each call,
// before it answers. Nothing waits: every operation completes at once.
class FakeWfServices final : public WfServices {
    Q_OBJECT

public:
    struct Call {
        QString op;
        QVariantMap args;
    };

    FakeWfServices();

    // A PNG that tells which asset it was loaded from.
    static QByteArray assetBytes(const QString& path);
    // The start of an MP4 file: enough to be taken for a video.
    static QByteArray videoBytes(const QByteArray& tag = "clip");

    // Changes who is signed in and says so.
    void setSignedInUid(const QString& value);

    QList<Call> callsOf(const QString& op) const;
    QStringList ops() const;

    QString uid = QStringLiteral("owner-1");
    QHash<QString, qint64> prices;
    int balance = 1000;
    bool locked = false;
    ChargeOutcome chargeAnswer = ChargeOutcome::Paid;
    bool chargeThrows = false;
    QByteArray image;
    QByteArray video;
    QHash<QString, std::optional<QByteArray>> results;
    QHash<QString, QList<std::exception_ptr>> failures;
    ClothingAnalysis analysis{QStringLiteral("wearing a red linen dress"), QStringLiteral("Mặc váy lanh đỏ"),
                              QStringLiteral("yoga")};
    QString pose = QStringLiteral("turning slowly to the left");
    QSet<QString> missingAssets;
    std::function<void(const QString& op)> onCall;
    QList<Call> calls;

    QString signedInUid() const override { return uid; }
    qint64 nodeCost(const QString& typeId) const override { return prices.value(typeId); }
    QCoro::Task<int> credits() override;
    QCoro::Task<bool> isLocked() override;
    QCoro::Task<ChargeOutcome> chargeNode(QString typeId, QString nodeName, QString chargedUid) override;

    QCoro::Task<std::optional<QByteArray>> removeBackground(QByteArray picture) override;
    QCoro::Task<std::optional<QByteArray>> extractClothing(QByteArray picture, QString mimeType) override;
    QCoro::Task<ClothingAnalysis> analyzeClothing(QByteArray picture) override;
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
    QCoro::Task<QByteArray> generateVideo(int durationSeconds, bool generateAudio, QString prompt,
                                          QByteArray startImage, QString quality,
                                          QString aspectRatio) override;
    QCoro::Task<std::optional<QByteArray>> multiAngleGrid(QByteArray clothing, QByteArray model) override;
    QCoro::Task<std::optional<QByteArray>> multiAnglePose(QByteArray clothing, QByteArray model,
                                                          QString poseText) override;

    QList<QVariantMap> modelPresets() const override;
    QList<QVariantMap> backgroundPresets() const override;
    QByteArray loadAsset(const QString& relativePath) override;

    QCoro::Task<QString> saveImage(QByteArray bytes, QString kind) override;
    QCoro::Task<QString> saveVideo(QByteArray bytes, QString videoId) override;
    QCoro::Task<void> saveVideoMetadata(QString videoId, QVariantMap metadata) override;

private:
    // Logs the call, runs onCall and throws a scripted failure.
    void record(const QString& op, QVariantMap args);
    std::optional<QByteArray> answer(const QString& op) const;
};

} // namespace velantis::test
