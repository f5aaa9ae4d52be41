/*
 * Splits a form-encoded byte string into decoded name/value pairs kept in arrival order, and
 * answers lookups by exact name. Duplicates are all kept: value() returns the first, values()
 * returns each in order.
 */
#include "tools/sandbox/form_data.h"

#include <QUrl>

namespace velantis::sandbox {

namespace {

QString decode(QByteArray text)
{
    // '+' becomes a blank before percent-decoding, so a literal plus sent as %2B survives as '+'.
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

} // namespace

FormData::FormData(const QByteArray& encoded)
{
    for (const QByteArray& pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        // A name without '=' gets an empty value, so contains() finds it while value() returns
        // empty.
        if (equals < 0)
            items_.append({decode(pair), QString()});
        else
            items_.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
    }
}

bool FormData::contains(const QString& name) const
{
    for (const auto& [key, value] : items_) {
        if (key == name)
            return true;
    }
    return false;
}

QString FormData::value(const QString& name) const
{
    for (const auto& [key, value] : items_) {
        if (key == name)
            return value;
    }
    return {};
}

QStringList FormData::values(const QString& name) const
{
    QStringList out;
    for (const auto& [key, value] : items_) {
        if (key == name)
            out.append(value);
    }
    return out;
}

} // namespace velantis::sandbox
