#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Stand-in for the host of the update installer: files an operator stores by name, served as they
// are at GET /installers/{name}, and at the Drive-style address GET /drive.google.com/uc?id={name}.
// A file stored with a confirmation page answers that address with an HTML page whose form
// ("download-form") leads to /installers/download?id=…&confirm=…&uuid=… on the same origin, as
// Google Drive does for large files. Files live in memory only (not in the state file).
class InstallerHostService final : public SandboxService {
public:
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    QString name() const override { return QStringLiteral("installers"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    std::optional<qint64> maxBodyBytes(const LocalHttpRequest& request) const override;
    void reset() override;

    // Stores (or replaces) a file; false for a name that is not [A-Za-z0-9._-]{1,64} or holds "..".
    bool put(const QString& fileName, QByteArray bytes, bool confirmationPage);

private:
    struct File {
        QByteArray bytes;
        bool confirmationPage = false;
        QString confirm; // the token the page hands out
    };
    LocalHttpResponse admin(const LocalHttpRequest& request);
    LocalHttpResponse drivePage(const LocalHttpRequest& request) const;

    QHash<QString, File> files_;
};

} // namespace velantis::sandbox
