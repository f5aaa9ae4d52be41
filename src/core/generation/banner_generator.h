#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace velantis {

// Advertising banners in the fixed banner styles, and the face refinement of a finished banner. The
// image tasks run in 4K through ImageTaskClient and follow its contract. Class-level operations only.
class BannerGenerator final {
public:
    BannerGenerator() = delete;

    // The 18 BannerStyle ids in their fixed order.
    static const QStringList& bannerStyles();

    // One banner ad: the character is Image 1, then the garment and the logo when given. Two attempts
    // 2 s apart; the first answer over 5000 bytes, else the second answer as it is.
    static QCoro::Task<std::optional<QByteArray>>
    generateBanner(QByteArray character, std::optional<QByteArray> garment, std::optional<QByteArray> logo,
                   QString shopName, QString promotion, QString note, QString style, QString aspectRatio);

    // The character's face on the banner's model; one request, the answer unchecked.
    static QCoro::Task<std::optional<QByteArray>> refineBannerFace(QString aspectRatio, QByteArray banner,
                                                                   QByteArray character);
};

} // namespace velantis
