/*
 * Builds the transfer code and the QR and logo addresses, and checks the bank-transaction list for
 * a matching payment. Every address comes from PaymentSettings, so sandbox mode changes the
 * account and origins together. checkPayment reads the key, asks for transfers since
 * listStart(openedAt), and reads each entry with BankTransaction. It returns the first one that
 * pays the code and price and whose id is not already spent. Diagnostics go to the debug console,
 * except a full list, which is also written to the log file.
 */
#include "core/app/sepay_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

#include <chrono>

#include "core/app/bank_transaction.h"
#include "core/app/env_loader.h"
#include "core/app/log_service.h"
#include "core/app/payment_settings.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

constexpr auto kCheckTimeout = 10s;
// Buyers type the code into bank apps: no 0, O, 1, I or L, which look alike in many fonts.
constexpr char kCodeAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
// sizeof counts the terminating NUL, so the alphabet holds 31 usable characters.
constexpr int kCodeAlphabetSize = int(sizeof(kCodeAlphabet)) - 1;

void print(const QString& line)
{
    qDebug().noquote() << line;
}

} // namespace

SepayService& SepayService::instance()
{
    static SepayService service;
    return service;
}

QString SepayService::generateTransactionCode(const QString& uid)
{
    // Takes the first four bytes of the uid's SHA-256, each reduced modulo 31, so one uid always
    // gives the same middle part. A byte of 200 gives index 200 % 31 = 14, which is 'G'. The
    // result is 17 characters: "VLNTR ", 4, a space, then 6.
    const QByteArray digest = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    QString code = QStringLiteral("VLNTR ");
    for (int i = 0; i < kCodeDigestLength; ++i)
        code += QLatin1Char(kCodeAlphabet[quint8(digest[i]) % kCodeAlphabetSize]);
    code += QLatin1Char(' ');
    // The system generator: the random part is what keeps a code from being guessed.
    for (int i = 0; i < kCodeRandomLength; ++i)
        code += QLatin1Char(kCodeAlphabet[QRandomGenerator::system()->bounded(kCodeAlphabetSize)]);
    return code;
}

QString SepayService::listStart(const QDateTime& openedAt)
{
    // The instant is shifted to UTC+7 and moved back 300 s. An opening at 03:00:00 UTC gives a
    // time part of 09:55:00, while the date is whatever UTC+7 makes it.
    return openedAt.toOffsetFromUtc(kBankUtcOffsetSeconds)
        .addSecs(-kClockMarginSeconds)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SepayService::encodeUriComponent(const QString& text)
{
    // Text is encoded as UTF-8, with the unreserved characters plus !*'() left as they are. A
    // space becomes %20, so "VLNTR 7KQ2 X9F4M3" becomes "VLNTR%207KQ2%20X9F4M3".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString SepayService::buildQrUrl(qint64 price, const QString& transferCode)
{
    // Bank code and account number form the image's path as "<bank>-<account>-compact2.png". The
    // amount is the plain decimal price, and every text value is encoded separately.
    return PaymentSettings::qrImageOrigin() + QStringLiteral("/image/") +
           encodeUriComponent(PaymentSettings::paymentBankCode()) + QLatin1Char('-') +
           encodeUriComponent(PaymentSettings::paymentAccountNumber()) +
           QStringLiteral("-compact2.png?amount=") + QString::number(price) + QStringLiteral("&addInfo=") +
           encodeUriComponent(transferCode) + QStringLiteral("&accountName=") +
           encodeUriComponent(PaymentSettings::paymentAccountHolder());
}

QString SepayService::bankLogoUrl(const QString& code)
{
    return PaymentSettings::bankLogoOrigin() + QStringLiteral("/img/") + encodeUriComponent(code) +
           QStringLiteral(".png");
}

const QList<SepayService::Bank>& SepayService::supportedBanks()
{
    // Built once on first call; the list order is the screen's display order.
    static const QList<Bank> banks{
        {"MB", "MBBank"},         {"VCB", "Vietcombank"},
        {"TCB", "Techcombank"},   {"ACB", "ACB"},
        {"VPB", "VPBank"},        {"TPB", "TPBank"},
        {"BIDV", "BIDV"},         {"ICB", "VietinBank"},
        {"STB", "Sacombank"},     {"MSB", "MSB"},
        {"SHB", "SHB"},           {"HDB", "HDBank"},
        {"OCB", "OCB"},           {"LPB", "LienVietPostBank"},
        {"EIB", "Eximbank"},      {"SCB", "SCB"},
        {"NAB", "NamABank"},      {"SEAB", "SeABank"},
        {"VAB", "VietABank"},     {"ABB", "ABBank"},
        {"BAB", "BacABank"},      {"KLB", "KienLongBank"},
        {"PGB", "PGBank"},        {"VIB", "VIB"},
        {"BVB", "BaoVietBank"},   {"DAB", "DongABank"},
        {"CAKE", "Cake"},         {"UBANK", "Ubank"},
        {"VIETBANK", "VietBank"}, {"WOORI", "Woori"},
    };
    return banks;
}

QString SepayService::sepayApiKey()
{
    return EnvLoader::instance()[QStringLiteral("SEPAY_API_KEY")].value_or(QString());
}

QCoro::Task<std::optional<BankTransaction>>
SepayService::checkPayment(qint64 price, QString transferCode, QDateTime openedAt, QSet<QString> spent)
{
    const QString key = sepayApiKey();
    // Without a key, no request is sent and the call counts as no match.
    if (key.isEmpty()) {
        print(QStringLiteral("SePay: API key chưa cấu hình"));
        co_return std::nullopt;
    }
    // Any std::exception below, including the AppExceptions thrown for transport errors or a
    // non-object answer, ends as a printed line and no match.
    try {
        QUrl url(PaymentSettings::transactionOrigin() + QStringLiteral("/userapi/transactions/list"));
        // Only the date string and the account number need encoding here. The limit is kListLimit,
        // so a full answer can be detected below.
        url.setQuery(QStringLiteral("account_number=") +
                     encodeUriComponent(PaymentSettings::paymentAccountNumber()) +
                     QStringLiteral("&transaction_date_min=") + encodeUriComponent(listStart(openedAt)) +
                     QStringLiteral("&limit=") + QString::number(kListLimit));
        const HttpHeaders headers{
            {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toUtf8()},
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        };
        // The request times out after kCheckTimeout, which is 10 s.
        const HttpResponse response = co_await HttpClient::instance().get(url, headers, kCheckTimeout);
        if (response.error != HttpError::None)
            throw AppException(response.errorText);
        print(QStringLiteral("SePay API status: ") + QString::number(response.status));
        if (response.status != 200) {
            print(QStringLiteral("SePay API error: ") + QString::number(response.status));
            co_return std::nullopt;
        }

        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        if (!document.isObject())
            throw AppException(QStringLiteral("the answer is not a JSON object"));
        const QJsonObject answer = document.object();
        print(QStringLiteral("SePay raw keys: ") + answer.keys().join(QStringLiteral(", ")));
        const QJsonArray list = BankTransaction::listOf(answer);
        // Reaching the limit goes through LogService, so unlike the other lines it also reaches
        // the log file.
        if (list.size() >= kListLimit) {
            // The list comes newest first: a match among the older transfers of that span is missed.
            LogService::log(QStringLiteral("SePay: the answer is full (") + QString::number(list.size()) +
                            QStringLiteral(" transactions since ") + listStart(openedAt) +
                            QStringLiteral("): older transfers were not listed"));
        }

        // The list may be long and holds other customers' transfers: one summary line, no line each.
        std::optional<BankTransaction> match;
        // An entry that BankTransaction::read rejects is counted and skipped, so one bad entry
        // does not hide a later match.
        qsizetype unreadable = 0;
        for (const QJsonValue& entry : list) {
            try {
                BankTransaction transaction = BankTransaction::read(entry);
                // Stops at the first entry that pays the code and price and whose id is not
                // already spent. Spent ids are skipped, so one transfer cannot pay twice.
                if (transaction.pays(transferCode, price) && !spent.contains(transaction.id)) {
                    match = std::move(transaction);
                    break;
                }
            } catch (const std::exception&) {
                ++unreadable;
            }
        }
        QString summary = QStringLiteral("SePay: ") + QString::number(list.size()) +
                          QStringLiteral(" transactions found, ") +
                          (match ? QStringLiteral("one matches") : QStringLiteral("none matches"));
        if (unreadable > 0)
            summary += QStringLiteral(", ") + QString::number(unreadable) + QStringLiteral(" unreadable");
        print(summary);
        co_return match;
    } catch (const std::exception& error) {
        print(QStringLiteral("SePay checkPayment error: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

} // namespace velantis
