#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace velantis::sandbox {

class DocumentService;

// The operator's documents that a freshly deployed back end holds before anybody signs up:
// config/credit_costs (the sign-up bonus and every price), config/plans (the three monthly plans the
// application also has built in), config/features (every dashboard tool, enabled, in sidebar order)
// and config/app_version (this build's version, so no update is offered). A state that is new gets
// them; a loaded state keeps what the operator made of them.
class DeploymentSeed final {
public:
    static constexpr qint64 kSignupBonus = 50;

    // Document path below ".../documents/" and its typed fields, in the order written.
    static QList<std::pair<QString, QJsonObject>> documents();
    // Writes every document, replacing one of the same path.
    static void apply(DocumentService& documents);
    // The version the build was made as (CMake's PROJECT_VERSION).
    static QString appVersion();
};

} // namespace velantis::sandbox
