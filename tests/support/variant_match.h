#pragma once

#include <QDateTime>
#include <QDebug>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <string>

namespace velantis::test {

// Same kind and same value, all the way down: a qlonglong 5 differs from a double 5.0, a null
// from an absent value, and a date-time in UTC from the same instant at another offset. (QVariant's
// own == compares numbers across kinds.)
inline bool sameVariant(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::QVariantList: {
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            if (!sameVariant(la[i], lb[i]))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap ma = a.toMap(), mb = b.toMap();
        if (ma.keys() != mb.keys())
            return false;
        for (auto it = ma.begin(); it != ma.end(); ++it) {
            if (!sameVariant(it.value(), mb.value(it.key())))
                return false;
        }
        return true;
    }
    case QMetaType::QDateTime:
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    default:
        return a == b;
    }
}

inline std::string printed(const QVariant& value)
{
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

} // namespace velantis::test
