/*
 * Tests the payment service: it asks a transaction service for recent bank transfers and decides
 * whether one of them pays a given code and price. It also covers transfer-code generation, QR
 * address building and payment settings. The fixture allows loopback HTTP and points
 * SEPAY_BASE_URL at a scripted local server, then loads an API key through the env loader. check()
 * runs checkPayment to completion and returns the matched transfer or none. Tests script the
 * server's reply, then inspect the recorded requests and the debug console output.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/app/env_loader.h"
#include "core/app/payment_settings.h"
#include "core/app/sepay_service.h"
#include "platform/http_client.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/bank_transaction_service.h"

namespace velantis {
namespace {

// The code every matching transfer content must contain, compared without case or blanks.
const QString kCode = QStringLiteral("VLNTR P 299000 1735689600");
constexpr qint64 kPrice = 299000;
// Used when a test passes no opening instant. 02:00 UTC is 09:00 at UTC+7, so with the five-minute
// margin the list starts at 08:55:00.
const QDateTime kOpenedAt(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC);

class SepayServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted server speaks plain HTTP on loopback, which the client refuses unless this
        // is allowed.
        HttpClient::instance().setAllowLoopbackHttp(true);
        configure(QStringLiteral("SEPAY_API_KEY=merchant-key\n"));
    }

    void configure(const QString& lines)
    {
        // Resetting first means each call replaces all earlier settings. The base URL is always
        // set to this fixture's server.
        EnvLoader::instance().resetForTest();
        EnvLoader::instance().parseEnv(QStringLiteral("SEPAY_BASE_URL=") + server.origin() +
                                       QLatin1Char('\n') + lines);
    }

    // spent holds transfer ids that already paid; the service must skip them.
    std::optional<BankTransaction> check(const QDateTime& openedAt = kOpenedAt,
                                         const QSet<QString>& spent = {})
    {
        return test::runTask(SepayService::instance().checkPayment(kPrice, kCode, openedAt, spent));
    }

    test::ScriptedHttpServer server;
};

// One scripted reply and whether the check should find a payment in it.
struct MatchCase {
    const char* name;
    int status;
    QByteArray body;
    bool matches;
};

// The cases pin down the matching rule. Case and blanks in the content are ignored, and the amount
// must be at least the price. Amounts may be numbers or padded decimal text, and alternate field
// and list names are read. Unusable entries are skipped, and any non-200 status, non-object body
// or non-list gives no match.
TEST_F(SepayServiceTest, MatchingRuleAndLenientReading)
{
    const QList<MatchCase> cases{
        {"lower case code among other words, larger amount", 200,
         R"({"transactions":[{"id":"7","transaction_content":"ck vlntr p 299000 1735689600 thanh toan","amount_in":300000}]})",
         true},
        {"same content, smaller amount", 200,
         R"({"transactions":[{"id":"7","transaction_content":"ck vlntr p 299000 1735689600 thanh toan","amount_in":298000}]})",
         false},
        {"bank stripped the blanks", 200,
         R"({"transactions":[{"id":"7","transaction_content":"MBVCB.123.VLNTRP2990001735689600.CT","amount_in":299000}]})",
         true},
        {"amount as text with a decimal zero", 200,
         R"({"transactions":[{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":"299000.0"}]})",
         true},
        {"amount as the service writes it, padded", 200,
         R"({"transactions":[{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":" 299000.00 "}]})",
         true},
        {"missing amount counts 0", 200,
         R"({"transactions":[{"id":"7","transaction_content":"VLNTR P 299000 1735689600"}]})", false},
        {"other field names: content and transferAmount", 200,
         R"({"transactions":[{"id":"7","content":"VLNTR P 299000 1735689600","transferAmount":299000}]})",
         true},
        {"description and amount", 200,
         R"({"transactions":[{"id":"7","description":"VLNTR P 299000 1735689600","amount":"299000"}]})",
         true},
        {"list under data", 200,
         R"({"data":[{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         true},
        {"list under list", 200,
         R"({"list":[{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         true},
        {"a null transactions member falls through to data", 200,
         R"({"transactions":null,"data":[{"id":"7","content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         true},
        {"a bare list fails", 200,
         R"([{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}])", false},
        {"a list that is no list fails", 200, R"({"transactions":"VLNTR P 299000 1735689600"})", false},
        {"not JSON", 200, "<html>VLNTR P 299000 1735689600</html>", false},
        {"no list at all", 200, R"({"status":200})", false},
        {"non-200 with a matching body", 500,
         R"({"transactions":[{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         false},
        {"broken entries are skipped, the next one matches", 200,
         R"({"transactions":[42,{"id":"7","transaction_content":"VLNTR P 299000 1735689600","amount_in":"lots"},)"
         R"({"id":"8","transaction_content":"VLNTR P 299000 1735689600","amount_in":{"v":1}},)"
         R"({"id":"9","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         true},
        {"another code does not match", 200,
         R"({"transactions":[{"id":"7","transaction_content":"VLNTR P 299000 1735689601","amount_in":299000}]})",
         false},
        // A transfer pays at most once and is known by its id: none, none usable, none matches.
        {"no id", 200,
         R"({"transactions":[{"transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         false},
        {"a null id", 200,
         R"({"transactions":[{"id":null,"transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         false},
        {"an empty id", 200,
         R"({"transactions":[{"id":"","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         false},
        {"an id with a slash", 200,
         R"({"transactions":[{"id":"7/8","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         false},
        {"an id that is a list", 200,
         R"({"transactions":[{"id":[7],"transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         false},
        {"a whole-number id", 200,
         R"({"transactions":[{"id":92704,"transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         true},
        // Only a text content is matched, however it would print.
        {"content that is a list", 200,
         R"({"transactions":[{"id":"7","transaction_content":["VLNTR P 299000 1735689600"],"amount_in":299000}]})",
         false},
        {"content that is an object", 200,
         R"({"transactions":[{"id":"7","content":{"t":"VLNTR P 299000 1735689600"},"amount_in":299000}]})",
         false},
        {"content that is not text, then a good entry", 200,
         R"({"transactions":[{"id":"7","transaction_content":["VLNTR P 299000 1735689600"],"amount_in":299000},)"
         R"({"id":"8","transaction_content":"VLNTR P 299000 1735689600","amount_in":299000}]})",
         true},
    };
    for (const MatchCase& testCase : cases) {
        // The reply reads testCase by reference and is replaced on each iteration before that
        // iteration's check.
        server.setReply(
            [&](const LocalHttpRequest&) { return test::jsonReply(testCase.status, testCase.body); });
        EXPECT_EQ(check().has_value(), testCase.matches) << testCase.name;
    }
}

// From the page's opening instant in the bank's time (UTC+7) less five minutes, whatever the
// computer's zone, and as many transfers as one answer gives.
TEST_F(SepayServiceTest, RequestNamesTheAccountTheOpeningInstantInTheBanksTimeAndTheLimitWithTheBearerKey)
{
    // An empty list makes every check return none, so only the request itself is examined.
    server.setReply([](const LocalHttpRequest&) { return test::jsonReply(200, R"({"transactions":[]})"); });
    // Worked numbers: 00:30 on 6 March at +8 is 16:30 UTC, which is 23:30 at +7, minus five
    // minutes gives 23:25:00. Similarly, 17:03:59 UTC is 00:03:59 on 6 March at +7, minus five
    // minutes gives 23:58:59 on the 5th.
    const struct {
        const char* name;
        QDateTime openedAt;
        QString listStart;
    } cases[] = {
        {"morning in UTC", kOpenedAt, "2025-03-05 08:55:00"},
        // 00:30 on UTC+8 is 23:30 of the day before at the bank.
        {"just after midnight on UTC+8",
         QDateTime(QDate(2025, 3, 6), QTime(0, 30), Qt::OffsetFromUTC, 8 * 3600), "2025-03-05 23:25:00"},
        {"the margin crosses midnight", QDateTime(QDate(2025, 3, 5), QTime(17, 3, 59), Qt::UTC),
         "2025-03-05 23:58:59"},
        {"opened in the bank's own zone",
         QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::OffsetFromUTC, 7 * 3600), "2025-03-05 08:55:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SepayService::listStart(c.openedAt), c.listStart);
        // Cleared per case so exactly one request belongs to this opening instant.
        server.clearRequests();
        EXPECT_FALSE(check(c.openedAt));
        ASSERT_EQ(server.requests().size(), 1);
        const LocalHttpRequest& request = server.requests().first();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, QStringLiteral("/userapi/transactions/list"));
        const QList<QPair<QString, QString>> expected{
            {"account_number", PaymentSettings::kSandboxAccountNumber},
            {"transaction_date_min", c.listStart},
            {"limit", "5000"}};
        // The query items are compared as an ordered list: account, start time, then limit.
        EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded), expected);
        // Decoded, the start time shows a blank. Encoded, the blank must appear as %20 rather than
        // some other form.
        EXPECT_TRUE(request.query.toString(QUrl::FullyEncoded).contains(QStringLiteral("%20")))
            << "the blank is sent encoded";
        // The key comes from SEPAY_API_KEY, which SetUp configured.
        EXPECT_EQ(request.header("Authorization"), "Bearer merchant-key");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
}

TEST_F(SepayServiceTest, AFullAnswerIsLogged)
{
    // One entry short of the limit and exactly at it; only a list of the full size must trigger
    // the warning.
    for (const int size : {SepayService::kListLimit - 1, SepayService::kListLimit}) {
        SCOPED_TRACE(size);
        QJsonArray list;
        for (int i = 0; i < size; ++i) {
            list.append(QJsonObject{{"id", QString::number(i)},
                                    {"transaction_content", QStringLiteral("chuyen tien %1").arg(i)},
                                    {"amount_in", "1000.00"}});
        }
        const QByteArray body =
            QJsonDocument(QJsonObject{{"transactions", list}}).toJson(QJsonDocument::Compact);
        server.setReply([&](const LocalHttpRequest&) { return test::jsonReply(200, body); });
        test::DebugConsole console;
        // No entry carries the code, so the check finds nothing whatever the size.
        EXPECT_FALSE(check());
        const QString full = QStringLiteral(
            "SePay: the answer is full (5000 transactions since 2025-03-05 08:55:00): older transfers were "
            "not listed");
        EXPECT_EQ(console.lines().join('\n').contains(full), size == SepayService::kListLimit)
            << console.lines().join('\n').toStdString();
    }
}

TEST_F(SepayServiceTest, WithoutAKeyNothingIsAsked)
{
    // Only the base URL remains, with no key.
    configure(QString());
    test::DebugConsole console;
    EXPECT_FALSE(check());
    // Without a key, no request reaches the server at all.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(console.lines().contains(QStringLiteral("SePay: API key chưa cấu hình")))
        << console.lines().join('\n').toStdString();
}

TEST_F(SepayServiceTest, HandsBackTheFirstMatchThatIsNotSpent)
{
    // Entry 31 pays too little. Entry 32 pays exactly, with the amount as text and extra words
    // after the code. Entry 33 pays more.
    server.setReply([](const LocalHttpRequest&) {
        return test::jsonReply(
            200,
            R"({"transactions":[{"id":"31","transaction_content":"VLNTR P 299000 1735689600","amount_in":1},)"
            R"({"id":"32","transaction_content":"VLNTR P 299000 1735689600 lan 1","amount_in":"299000.00"},)"
            R"({"id":"33","transaction_content":"VLNTR P 299000 1735689600 lan 2","amount_in":300000}]})");
    });
    const std::optional<BankTransaction> first = check();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, QStringLiteral("32"));
    EXPECT_EQ(first->content, QStringLiteral("VLNTR P 299000 1735689600 lan 1"));
    // With 32 spent, the next qualifying transfer is returned.
    const std::optional<BankTransaction> next = check(kOpenedAt, {"32"});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, QStringLiteral("33"));
    // Once both payers are spent, the same reply yields no match.
    EXPECT_FALSE(check(kOpenedAt, {"32", "33"}));
}

TEST_F(SepayServiceTest, DiagnosticsSummariseTheListInOneLine)
{
    // A long list of other customers' transfers, unreadable entries among them, and the match last.
    QJsonArray list;
    // 500 unrelated transfers, plus two unreadable entries and the match, make the 503 counted
    // below.
    for (int i = 0; i < 500; ++i) {
        list.append(QJsonObject{{"id", QString::number(i)},
                                {"transaction_content", QStringLiteral("NGUYEN VAN A chuyen tien %1").arg(i)},
                                {"amount_in", QStringLiteral("%1.00").arg(123456 + i)}});
    }
    // Content that is a list makes this entry unreadable; the next entry is unreadable because its
    // amount is not a number.
    list.append(
        QJsonObject{{"id", "x"}, {"transaction_content", QJsonArray{"VLNTR"}}, {"amount_in", 777001}});
    list.append(QJsonObject{{"id", "y"}, {"transaction_content", "VLNTR"}, {"amount_in", "lots"}});
    list.append(QJsonObject{{"id", "m"},
                            {"transaction_content", "TRAN THI B chuyen tien VLNTR P 299000 1735689600"},
                            {"amount_in", "299000.00"}});
    const QByteArray body = QJsonDocument(QJsonObject{{"transactions", list}}).toJson(QJsonDocument::Compact);
    server.setReply([&](const LocalHttpRequest&) { return test::jsonReply(200, body); });
    test::DebugConsole console;
    EXPECT_TRUE(check());
    // Exactly three lines: the status, the top-level keys and one summary, with nothing printed
    // per entry.
    EXPECT_EQ(console.lines(), QStringList({"SePay API status: 200", "SePay raw keys: transactions",
                                            "SePay: 503 transactions found, one matches, 2 unreadable"}));
    const QString printed = console.lines().join('\n');
    // No name, code, amount or API key may appear in the diagnostics.
    for (const char* secret : {"NGUYEN", "TRAN", "1735689600", "123456", "299000", "777001", "merchant-key"})
        EXPECT_FALSE(printed.contains(QLatin1String(secret))) << secret;

    console.clear();
    // Spending the one match changes the summary to none while the counts stay the same.
    EXPECT_FALSE(check(kOpenedAt, {"m"}));
    EXPECT_EQ(console.lines().last(),
              QStringLiteral("SePay: 503 transactions found, none matches, 2 unreadable"));

    console.clear();
    // On an error status only the code is printed, never the body.
    server.setReply(
        [](const LocalHttpRequest&) { return test::jsonReply(403, R"({"error":"VLNTR secret body"})"); });
    EXPECT_FALSE(check());
    EXPECT_TRUE(console.lines().contains(QStringLiteral("SePay API error: 403")));
    EXPECT_FALSE(console.lines().join('\n').contains(QStringLiteral("secret body")));
}

TEST_F(SepayServiceTest, UnreachableServiceIsFalse)
{
    // With the server gone the request cannot connect, and the check must give none.
    server.close();
    EXPECT_FALSE(check());
}

// The code names its buyer and is otherwise random: not the price, not the clock. It fits the QR's
// addInfo and reads the same after a bank drops its blanks.
TEST(SepayServiceCodes, TransferCodeNamesTheBuyerAndIsOtherwiseRandom)
{
    // The clock is frozen, so all 50 codes share one second; distinct codes show they do not come
    // from the clock.
    test::VirtualClock clock(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    test::ScopedClock installed(clock);
    // VLNTR, a four-character buyer part and a six-character random part, all from the
    // look-alike-free alphabet.
    const QRegularExpression form(QStringLiteral("\\AVLNTR [2-9A-HJKMNP-Z]{4} [2-9A-HJKMNP-Z]{6}\\z"));
    const QString uid = QStringLiteral("p7dQf3sKxVbA1nM2cR9tYw0Lz4E2");
    QSet<QString> codes;
    QSet<QString> randomParts;
    for (int i = 0; i < 50; ++i) {
        const QString code = SepayService::generateTransactionCode(uid);
        EXPECT_TRUE(form.match(code).hasMatch()) << code.toStdString();
        EXPECT_LE(code.size(), SepayService::kMaxCodeLength);
        // Positions 6 to 9 hold the buyer part, which is identical for two calls with the same
        // uid.
        EXPECT_EQ(code.mid(6, 4), SepayService::generateTransactionCode(uid).mid(6, 4)) << "the buyer's part";
        codes.insert(code);
        randomParts.insert(code.mid(11));
    }
    EXPECT_EQ(codes.size(), 50) << "the same buyer in the same second never gets one code twice";
    // A random part drawn 50 times should rarely repeat, so more than 45 distinct values are
    // required.
    EXPECT_GT(randomParts.size(), 45);

    // Another buyer: another digest part for these (the part has 31^4 values).
    QSet<QString> digests;
    // Five different ids, including an empty one, must give five different buyer parts.
    for (const char* other : {"u1", "u2", "u3", "buyer@example.org", ""})
        digests.insert(SepayService::generateTransactionCode(QString::fromUtf8(other)).mid(6, 4));
    EXPECT_EQ(digests.size(), 5);

    // Matching is unchanged: blanks removed, upper case.
    const QString code = SepayService::generateTransactionCode(uid);
    BankTransaction paid;
    paid.id = QStringLiteral("1");
    // Content shaped the way a bank may rewrite it: lower case, blanks removed, wrapped in other
    // text.
    paid.content =
        QStringLiteral("MBVCB.1.") + code.toLower().remove(QLatin1Char(' ')) + QStringLiteral(".CT");
    paid.amountWhole = 1500000;
    EXPECT_TRUE(paid.pays(code, 1500000));
    // A fresh code for the same buyer differs in its random part, so it does not match this
    // transfer.
    EXPECT_FALSE(paid.pays(SepayService::generateTransactionCode(uid), 1500000));
}

// Buyers type the code into a bank app: its characters are drawn from an alphabet without
// look-alikes, every one of which is used, in the buyer's part and in the random part alike.
TEST(SepayServiceCodes, TransferCodesHoldNoLookAlikeCharacters)
{
    // 31 characters: the digits 2 to 9 and the letters without I, L and O.
    const QString alphabet = QStringLiteral("23456789ABCDEFGHJKMNPQRSTUVWXYZ");
    const QRegularExpression form(QStringLiteral("\\AVLNTR [2-9A-HJKMNP-Z]{4} [2-9A-HJKMNP-Z]{6}\\z"));
    QSet<QChar> buyerParts;
    QSet<QChar> randomParts;
    // 1000 buyers give enough draws that every alphabet character should turn up in both parts.
    for (int i = 0; i < 1000; ++i) {
        const QString code = SepayService::generateTransactionCode(QStringLiteral("user-%1").arg(i));
        ASSERT_TRUE(form.match(code).hasMatch()) << code.toStdString();
        for (const QChar c : code.mid(6, 4))
            buyerParts.insert(c);
        for (const QChar c : code.mid(11))
            randomParts.insert(c);
        // Only the text from position 6 is checked, because the fixed VLNTR prefix itself contains
        // an L.
        for (const QChar lookAlike : QStringLiteral("0O1IL"))
            ASSERT_FALSE(code.mid(6).contains(lookAlike)) << code.toStdString();
    }
    const QSet<QChar> all(alphabet.begin(), alphabet.end());
    EXPECT_EQ(buyerParts, all);
    EXPECT_EQ(randomParts, all);
}

TEST(SepayServiceCodes, QrAddressEncodesContentAndHolderAsUriComponents)
{
    // Reset so the defaults apply: the real QR origin, bank MB and the default account and holder.
    EnvLoader::instance().resetForTest();
    // Blanks in the content become %20, and the holder name follows as accountName.
    EXPECT_EQ(SepayService::buildQrUrl(349000, QStringLiteral("VLNTR P 349000 1735689600")),
              QStringLiteral("https://img.vietqr.io/image/MB-0000000000-compact2.png?amount=349000"
                             "&addInfo=VLNTR%20P%20349000%201735689600&accountName=VELANTIS"));
    EXPECT_EQ(SepayService::bankLogoUrl(QStringLiteral("VCB")),
              QStringLiteral("https://api.vietqr.io/img/VCB.png"));

    // Unreserved characters and !*'() stay as they are, reserved ones are percent-encoded, and
    // non-ASCII text is encoded as its UTF-8 bytes. This is the same set that JavaScript's
    // encodeURIComponent keeps.
    const QList<std::pair<QString, QString>> encodings{
        {"A-z_0.9~", "A-z_0.9~"},
        {"!*'()", "!*'()"},
        {"a b&c=d+e/f?g#h", "a%20b%26c%3Dd%2Be%2Ff%3Fg%23h"},
        {"Nguyễn Văn Ă", "Nguy%E1%BB%85n%20V%C4%83n%20%C4%82"},
    };
    for (const auto& [text, encoded] : encodings)
        EXPECT_EQ(SepayService::encodeUriComponent(text), encoded) << text.toStdString();
}

TEST(PaymentSettingsTest, RealServicesByDefaultAndTheSandboxAccountInSandboxMode)
{
    EnvLoader::instance().resetForTest();
    // With no env entries the service runs against the real origins.
    EXPECT_FALSE(PaymentSettings::isSandbox());
    EXPECT_EQ(PaymentSettings::transactionOrigin(), QStringLiteral("https://my.sepay.vn"));
    EXPECT_EQ(PaymentSettings::qrImageOrigin(), QStringLiteral("https://img.vietqr.io"));
    EXPECT_EQ(PaymentSettings::bankLogoOrigin(), QStringLiteral("https://api.vietqr.io"));
    EXPECT_EQ(PaymentSettings::paymentBankCode(), QStringLiteral("MB"));

    // The transaction base carries a trailing slash, which the origin read back must drop.
    EnvLoader::instance().parseEnv(QStringLiteral("SEPAY_BASE_URL=http://127.0.0.1:4010/\n"
                                                  "VIETQR_IMAGE_BASE_URL=http://127.0.0.1:4010\n"));
    EXPECT_TRUE(PaymentSettings::isSandbox());
    EXPECT_EQ(PaymentSettings::transactionOrigin(), QStringLiteral("http://127.0.0.1:4010"));
    using sandbox::BankTransactionService;
    // In sandbox mode the bank code, account and holder come from the sandbox bank service's
    // constants.
    EXPECT_EQ(PaymentSettings::paymentBankCode(), QString::fromLatin1(BankTransactionService::kBankCode));
    EXPECT_EQ(PaymentSettings::paymentAccountNumber(),
              QString::fromLatin1(BankTransactionService::kAccountNumber));
    EXPECT_EQ(PaymentSettings::paymentAccountHolder(),
              QString::fromLatin1(BankTransactionService::kAccountHolder));
    // The QR address uses the overridden image origin, the sandbox account, and the sandbox holder
    // with its blank encoded.
    EXPECT_EQ(SepayService::buildQrUrl(1, QStringLiteral("X")),
              QStringLiteral("http://127.0.0.1:4010/image/MB-0123456789-compact2.png?amount=1&addInfo=X"
                             "&accountName=VELANTIS%20SANDBOX"));
}

} // namespace
} // namespace velantis
