#pragma once

#include <QString>
#include <QStringList>

namespace velantis {

// The photo-booth print styles, indexed 0 to kCount - 1. The index is what the dashboard stores and
// what AiService::generatePhotoboxStrip turns into a prompt, so the order never changes. Constant
// data; any thread.
class PhotoboxStyle final {
public:
    PhotoboxStyle() = delete;

    static constexpr int kCount = 10;

    // The label of every style, in index order.
    static const QStringList& labels()
    {
        static const QStringList names{QStringLiteral("Life Four Cut"),    QStringLiteral("Haru Film"),
                                       QStringLiteral("Photoism Grid"),    QStringLiteral("Sticker Sheet"),
                                       QStringLiteral("High-Angle Strip"), QStringLiteral("Photo Gray"),
                                       QStringLiteral("Black & White"),    QStringLiteral("Neon Glow"),
                                       QStringLiteral("Idol Frame"),       QStringLiteral("Season Theme")};
        return names;
    }
};

} // namespace velantis
