// Redeems a voucher once over the document REST interface with a user's own token, the way the
// program does: one transaction reads the voucher, the user's marker and account, then commits the
// marker, one more use and the credits together; a commit that loses to another runs again. The rule
// tests start several at once to redeem from several processes.
//
//   velantis_voucher_redeemer ORIGIN ID_TOKEN UID VOUCHER_ID
//
// Exit code: 0 redeemed, 3 no use left, 4 already redeemed by this user, 1 any other answer (printed
// on standard error), 2 still losing after every attempt.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <cstdio>

#include "sandbox_http.h"

namespace {

using velantis::sandbox::test::HttpResult;
using velantis::sandbox::test::integerValue;
using velantis::sandbox::test::SandboxHttp;

constexpr int kAttempts = 60;
const QString kPrefix = QStringLiteral("projects/demo-velantis/databases/(default)/documents/");

qint64 integerField(const HttpResult& document, const QString& name, qint64 absent)
{
    const QJsonObject value = document.json().value("fields").toObject().value(name).toObject();
    return value.contains("integerValue") ? value.value("integerValue").toString().toLongLong() : absent;
}

int fail(const char* step, const HttpResult& answer)
{
    std::fprintf(stderr, "%s: %d %s\n", step, answer.status, answer.body.constData());
    return 1;
}

QJsonObject update(const QString& path, const QJsonObject& fields, const QStringList& mask)
{
    QJsonObject write{{"update", QJsonObject{{"name", kPrefix + path}, {"fields", fields}}}};
    if (!mask.isEmpty())
        write.insert("updateMask", QJsonObject{{"fieldPaths", QJsonArray::fromStringList(mask)}});
    return write;
}

int redeem(SandboxHttp& http, const QString& token, const QString& uid, const QString& voucherId)
{
    const QString voucherPath = QStringLiteral("vouchers/") + voucherId;
    const QString accountPath = QStringLiteral("users/") + uid;
    const QString markerPath = accountPath + QStringLiteral("/used_vouchers/") + voucherId;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const HttpResult begun = http.documents("POST", ":beginTransaction", token, {});
        if (begun.status != 200)
            return fail("beginTransaction", begun);
        const QString transaction = begun.json().value("transaction").toString();
        const QString read =
            QStringLiteral("?transaction=") + QString::fromLatin1(QUrl::toPercentEncoding(transaction));
        const HttpResult voucher = http.documents("GET", "/" + voucherPath + read, token);
        const HttpResult marker = http.documents("GET", "/" + markerPath + read, token);
        const HttpResult account = http.documents("GET", "/" + accountPath + read, token);
        if (voucher.status != 200)
            return fail("voucher", voucher);
        if (marker.status == 200)
            return 4;
        if (marker.status != 404)
            return fail("marker", marker);
        if (account.status != 200 && account.status != 404)
            return fail("account", account);
        const qint64 used = integerField(voucher, "usedCount", 0);
        const qint64 maxUses = integerField(voucher, "maxUses", 0);
        if (maxUses > 0 && used >= maxUses) {
            http.documents("POST", ":rollback", token, {{"transaction", transaction}});
            return 3;
        }
        const qint64 credits =
            integerField(account, "credits", 0) + integerField(voucher, "discountCredits", 0);
        const QJsonValue code = voucher.json().value("fields").toObject().value("code");
        QJsonObject createMarker = update(markerPath, {{"code", code}}, {});
        createMarker.insert("currentDocument", QJsonObject{{"exists", false}});
        const QJsonArray writes{createMarker,
                                update(voucherPath, {{"usedCount", integerValue(used + 1)}}, {"usedCount"}),
                                update(accountPath, {{"credits", integerValue(credits)}}, {"credits"})};
        const HttpResult committed =
            http.documents("POST", ":commit", token, {{"writes", writes}, {"transaction", transaction}});
        if (committed.status == 200)
            return 0;
        if (committed.status != 409)
            return fail("commit", committed);
        // Lost to another redemption: read again after a short, uneven pause.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 40));
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: velantis_voucher_redeemer ORIGIN ID_TOKEN UID VOUCHER_ID\n");
        return 1;
    }
    SandboxHttp http(arguments[1]);
    return redeem(http, arguments[2], arguments[3], arguments[4]);
}
