#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace velantis {

// Temporary stand-in until the image host client lands: one unsigned multipart upload, no
// compression, no logging. Never throws; none on any failure.
class CloudinaryService final {
public:
    CloudinaryService() = delete;

    static QCoro::Task<std::optional<QString>> uploadImage(QByteArray bytes, QString folder);
};

}  // namespace velantis
