#pragma once

#include <QString>
#include <QStringList>

namespace velantis {

// The garment categories that pick a video's motion sentences. "homewear_male" is never offered to
// the vision model but accepted when it answers it; "dress" is the fallback.
struct ClothingCategory {
    // All nine ids in their fixed order.
    static const QStringList& all()
    {
        static const QStringList ids{
            QStringLiteral("ao_dai"),        QStringLiteral("yoga"),        QStringLiteral("sun_protection"),
            QStringLiteral("office"),        QStringLiteral("middle_aged"), QStringLiteral("homewear"),
            QStringLiteral("homewear_male"), QStringLiteral("t_shirt"),     QStringLiteral("dress")};
        return ids;
    }

    // The eight ids the garment analysis knows, in the order its answer is searched.
    static const QStringList& analysed()
    {
        static const QStringList ids = [] {
            QStringList list = all();
            list.removeAll(QStringLiteral("homewear_male"));
            return list;
        }();
        return ids;
    }

    static QString fallback() { return QStringLiteral("dress"); }
};

// A garment described for the video prompt (en, "wearing a …"), for display (vi, "Mặc …"), and its
// category (an analysed() id).
struct ClothingAnalysis {
    QString en;
    QString vi;
    QString category;
};

} // namespace velantis
