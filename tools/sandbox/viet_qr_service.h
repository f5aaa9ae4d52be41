#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Service "vietqr": stand-ins for the VietQR quick-link images and bank logos.
//
// GET /image/{bank}-{account}-{template}.png?amount=&addInfo=&accountName= answers a PNG of a real
// QR code (ISO 18004, libqrencode) whose text names the bank, account, amount, content and holder,
// one "name: value" line each (qrText), so that a test or a person can read back what the payment
// screen asked for. It is not the EMVCo payload real bank apps pay from. GET /img/{code}.png
// answers a 200 × 200 PNG logo for each of the 30 bank codes the payment screen shows; other codes 404.
class VietQrService final : public SandboxService {
public:
    static constexpr int kModulePixels = 8;
    static constexpr int kQuietModules = 4;
    static constexpr int kLogoSide = 200;

    QString name() const override { return QStringLiteral("vietqr"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;

    static QString qrText(const QString& bank, const QString& account, const QString& amount,
                          const QString& content, const QString& holder);
    // The codes logos are served for, in the payment screen's order.
    static const QStringList& bankCodes();

private:
    LocalHttpResponse qrImage(const LocalHttpRequest& request) const;
    LocalHttpResponse logo(const QString& code);

    QHash<QString, QByteArray> logos_;
};

} // namespace velantis::sandbox
