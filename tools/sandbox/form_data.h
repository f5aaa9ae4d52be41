#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velantis::sandbox {

// "a=1&b=x+y" as HTML forms and Google's front ends read it: '+' is a blank and each name and
// value is percent-decoded. Used for form bodies and for query strings (where QUrlQuery would keep
// '+' as it is, hiding a client that forgot to encode it).
class FormData final {
public:
    explicit FormData(const QByteArray& encoded);

    bool contains(const QString& name) const;
    // The first value of `name`; empty when absent.
    QString value(const QString& name) const;
    QStringList values(const QString& name) const;

private:
    QList<QPair<QString, QString>> items_;
};

} // namespace velantis::sandbox
