#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "core/account/charge_outcome.h"

namespace velantis {

// What the create-video pipeline asks of the services, one function each, so that tests record the
// calls and decide their outcomes; product() gives the real ones. Every function may be called after
// the dashboard has gone (a run that reached its video still stores and charges it), so none may
// refer to a widget or to the tool.
struct CreateVideoServices {
    // The balance before a run; a failed read throws (TransportException), it is not 0.
    std::function<QCoro::Task<int>()> getCredits;
    // The id of the user signed in now ("anonymous" without one).
    std::function<QString()> currentUid;
    std::function<QCoro::Task<bool>()> checkLocked;
    std::function<QCoro::Task<QString>(QByteArray image, QString mimeType)> classifyClothing;
    std::function<QCoro::Task<std::optional<QByteArray>>(QByteArray image, QString mimeType)>
        extractClothingOnly;
    std::function<QCoro::Task<QString>(QByteArray image, QString kind)> saveToGallery;
    std::function<QCoro::Task<QByteArray>(QByteArray background, QByteArray clothing, QString compositePrompt,
                                          QByteArray modelImage, QString modelDescription,
                                          std::optional<QString> bustPrompt)>
        generateTryonImage;
    std::function<QCoro::Task<std::optional<QByteArray>>(QByteArray target, QByteArray face)>
        applyCustomerFace;
    std::function<QString(QString category)> randomPose;
    // Makes `image` the start frame of the next video job; false when it could not be put online.
    std::function<QCoro::Task<bool>(QByteArray image)> useAsStartFrame;
    std::function<QCoro::Task<QByteArray>(int durationSeconds, bool generateAudio, QString prompt,
                                          QByteArray reference, QString resolution)>
        generateVideo;
    std::function<QString()> videoModel;
    std::function<QCoro::Task<ChargeOutcome>(QString resolution, int durationSeconds, QString videoModelId,
                                             QString uid)>
        deductForVideo;
    std::function<QCoro::Task<QString>(QByteArray video, QString videoId)> saveVideo;
    std::function<QCoro::Task<QString>(QByteArray image, QString videoId)> saveThumbnail;
    std::function<QCoro::Task<void>(QString videoId, QVariantMap record)> saveMetadata;
    std::function<QCoro::Task<std::optional<QString>>(QString videoId)> getVideoPath;

    static CreateVideoServices product();
};

} // namespace velantis
