#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velantis::sandbox {

// One server-side field transform of a commit: {"fieldPath", one of "setToServerValue"
// ("REQUEST_TIME"), "increment", "maximum", "minimum", "appendMissingElements",
// "removeAllFromArray"}. increment/maximum/minimum on a missing or non-numeric field set the operand;
// integer with integer stays an integer (saturating), anything with a double is a double.
class FieldTransform final {
public:
    // Changes `fields` and answers the transform result (the new value; null for the array forms),
    // or nullopt with `error` for a malformed transform, leaving `fields` unchanged.
    static std::optional<QJsonObject> apply(QJsonObject& fields, const QJsonObject& transform,
                                            const QString& requestTime, QString* error);
};

} // namespace velantis::sandbox
