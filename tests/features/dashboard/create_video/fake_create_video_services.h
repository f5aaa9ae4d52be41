#pragma once

#include <QMap>
#include <QSet>
#include <QStringList>

#include "features/dashboard/tools/create_video/create_video_services.h"
#include "ui/async_result.h"

namespace velantis::test {

// Create-video services whose calls are recorded in order by name ("getCredits", "classifyClothing",
// "gallery(original)", ...). A call completes at once unless its name is held (then at release()),
// and fails once with AppException(message) when its name is in `failNext`. Results come from the
// public fields; what a call was given is kept for the test. Keep it alive longer than the runs it
// serves; calls still held when it goes complete.
class FakeCreateVideoServices {
public:
    struct TryOn {
        QByteArray background, clothing;
        QString compositePrompt;
        QByteArray modelImage;
        QString modelDescription;
        std::optional<QString> bust;
    };
    struct Video {
        int seconds = 0;
        bool audio = false;
        QString prompt;
        QByteArray reference;
        QString resolution;
    };
    struct Charge {
        QString resolution;
        int seconds = 0;
        QString model;
        QString uid;
    };

    FakeCreateVideoServices() = default;
    ~FakeCreateVideoServices();
    FakeCreateVideoServices(const FakeCreateVideoServices&) = delete;
    FakeCreateVideoServices& operator=(const FakeCreateVideoServices&) = delete;

    CreateVideoServices services();

    void hold(const QString& name) { held_.insert(name); }
    void release(const QString& name);
    bool isWaiting(const QString& name) const { return waiting_.contains(name); }
    int count(const QString& name) const { return int(calls.count(name)); }

    QStringList calls;
    QMap<QString, QString> failNext;
    int credits = 1000;
    QString uid = QStringLiteral("user-1");
    bool locked = false;
    QString category = QStringLiteral("office");
    std::optional<QByteArray> cutOut = QByteArray(6000, 'c');
    QByteArray tryOnResult = QByteArray(7000, 't');
    std::optional<QByteArray> faceSwap = QByteArray(8000, 'f');
    QString pose = QStringLiteral("walks forward and turns slowly to show the outfit");
    bool startFrameReady = true;
    QByteArray video = QByteArray(20000, 'v');
    bool videoPathKnown = true;
    // The file a saved video is found at; empty: a path under /videos that no player can open.
    QString videoFile;

    QList<QPair<QString, QByteArray>> gallery; // kind, bytes
    QList<QString> mimeTypes;
    QList<TryOn> tryOns;
    QList<QPair<QByteArray, QByteArray>> faceSwaps; // target, face
    QList<QByteArray> startFrames;
    QList<Video> videos;
    QList<Charge> charges;
    ChargeOutcome chargeOutcome = ChargeOutcome::Paid;
    QMap<QString, QByteArray> savedVideos;
    QMap<QString, QByteArray> thumbnails;
    QMap<QString, QVariantMap> metadata;

private:
    QCoro::Task<void> call(QString name);

    QSet<QString> held_;
    QMap<QString, QList<AsyncResult<bool>>> waiting_;
};

} // namespace velantis::test
