#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "core/account/charge_outcome.h"
#include "ui/file_dialogs.h"

namespace velantis {

// What the one-click image tools (banner, food, garment extraction, sheets) ask of the services and of
// the screen, one function each, so that tests script every outcome. product() fills the service
// functions with the real services; the dashboard's state fills the screen's (picker, save dialog,
// snack bar) with its own window as the context. A deduction type is the history entry's type:
// "banner", "food", "extract_clothing" or "multi_angle". Each task returned has started.
struct OneClickServices {
    using Image = std::optional<QByteArray>;

    // The balance before a run; a failed read throws (TransportException), it is not 0.
    std::function<QCoro::Task<int>()> getCredits;
    // The current price of a deduction type.
    std::function<qint64(const QString& type)> price;
    // Charges `type` to the account of `uid`; false when refused.
    std::function<QCoro::Task<ChargeOutcome>(QString type, QString model, QString uid)> deduct;
    std::function<bool()> isLocked;
    // The signed-in user, captured when a run starts.
    std::function<QString()> uid;
    // The configured image model ("nano-banana-pro" when unset).
    std::function<QString()> imageModel;

    std::function<QCoro::Task<Image>(QByteArray image, QString mimeType)> extractClothingOnly;
    std::function<QCoro::Task<Image>(QByteArray character, Image garment, Image logo, QString shopName,
                                     QString promotion, QString note, QString style, QString aspectRatio)>
        generateBanner;
    std::function<QCoro::Task<Image>(QString aspectRatio, QByteArray banner, QByteArray character)>
        refineBannerFace;
    std::function<QCoro::Task<Image>(QString style, QByteArray photo)> enhanceFoodImage;
    std::function<QCoro::Task<Image>(QByteArray face, QByteArray clothing)> generateMultiAngleGrid;
    std::function<QCoro::Task<Image>(QByteArray face)> generateExpressionSheet;
    std::function<QCoro::Task<Image>(QByteArray face, Image clothing, int style)> generatePhotoboxStrip;

    // The photo workspace's: one tool run on a photo (none for a tool without one), the tool's
    // current price, and its charge to the account of `uid` (false when refused).
    std::function<QCoro::Task<Image>(Image photo, QString toolId, QString instruction)> processPtsAi;
    std::function<qint64(const QString& toolId)> ptsPrice;
    std::function<QCoro::Task<ChargeOutcome>(QString toolId, QString toolName, QString uid)> deductForPtsAi;

    // Stores an image in the gallery under `kind`; yields the new file's path.
    std::function<QCoro::Task<QString>(QByteArray bytes, QString kind)> saveToGallery;
    // Writes `bytes` to `path` as they are, replacing a file there, off the UI thread; false on failure.
    std::function<QCoro::Task<bool>(QString path, QByteArray bytes)> writeFile;

    // The screen's part.
    std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>()> pickImage;
    std::function<QCoro::Task<std::optional<QString>>(QString title, QString proposedName,
                                                      FileDialogs::Filter filter)>
        saveFile;
    // A green floating snack bar for two seconds.
    std::function<void(QString text)> showSuccess;

    static OneClickServices product();
};

} // namespace velantis
