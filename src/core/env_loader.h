#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

namespace velantis {

// Temporary stand-in until the configuration loader lands: holds no keys.
class EnvLoader final {
public:
    static EnvLoader& instance();
    QCoro::Task<void> load();
    const QMap<QString, QString>& values() const { return values_; }

private:
    QMap<QString, QString> values_;
};

}  // namespace velantis
