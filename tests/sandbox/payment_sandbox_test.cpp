/*
 * Tests the sandbox's bank-transaction list and VietQR image services as the app's payment code
 * uses them. SetUp points the app's SePay and VietQR base addresses at the sandbox through
 * EnvLoader, so SepayService calls land there. Transfers are booked either directly on
 * BankTransactionService or through the admin endpoint, then read back over the list endpoint with
 * a Bearer key. All list dates are the bank's UTC+7 wall time. Saving and reloading state, the QR
 * image's encoded text and bank logos are also checked.
 */
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>

#include "core/app/env_loader.h"
#include "core/app/sepay_service.h"
#include "sandbox_http_test.h"
#include "support/qr_decode.h"
#include "support/run_task.h"
#include "tools/sandbox/bank_transaction_service.h"
#include "tools/sandbox/viet_qr_service.h"

namespace velantis::sandbox {
namespace {

// Matches SEPAY_API_KEY=sandbox set in SetUp; list sends this header unless a test passes another
// value.
const QByteArray kBearer = "Bearer sandbox";

class PaymentSandboxTest : public test::SandboxHttpTest {
protected:
    void SetUp() override
    {
        // Stops SetUp if the base fixture failed, since sandbox would then be unusable.
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        bank = sandbox->service<BankTransactionService>();
        ASSERT_TRUE(bank);
        // Set per test after the sandbox starts, because its origin is only known then.
        EnvLoader::instance().parseEnv(QStringLiteral("SEPAY_BASE_URL=%1\nSEPAY_API_KEY=sandbox\n"
                                                      "VIETQR_IMAGE_BASE_URL=%1\nVIETQR_API_BASE_URL=%1\n")
                                           .arg(sandbox->origin()));
    }

    // A null authorization leaves the header out entirely, while an empty but non-null value, or
    // one like "Bearer ", is still sent.
    test::HttpResult list(const QString& query, const QByteArray& authorization = kBearer)
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!authorization.isNull())
            headers.append({"Authorization", authorization});
        return http->send("GET", QStringLiteral("/userapi/transactions/list?") + query, {}, headers);
    }

    // Collects transaction_content in response order, so comparisons also check the newest-first
    // order.
    static QStringList contents(const test::HttpResult& result)
    {
        QStringList texts;
        for (const QJsonValue& entry : result.json().value("transactions").toArray())
            texts.append(entry.toObject().value("transaction_content").toString());
        return texts;
    }

    BankTransactionService* bank = nullptr;
};

// A time at the bank (UTC+7).
QDateTime at(int day, int hour, int minute, int second = 0)
{
    // Builds a March 2025 time carrying the bank's fixed offset, so it compares equal to the dates
    // the service stores.
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second), Qt::OffsetFromUTC,
                     BankTransactionService::kUtcOffsetSeconds);
}

TEST_F(PaymentSandboxTest, ListGivesTheAccountsTransfersFromTheDayNewestFirstUpToTheLimit)
{
    // Bookings with no account argument go to kAccountNumber, as the admin test below confirms;
    // "other account" uses "999".
    bank->book("before midnight", 100, at(4, 23, 59));
    bank->book("morning", 200, at(5, 8, 0));
    bank->book("other account", 300, at(5, 9, 0), "999");
    bank->book("late morning", 349000, at(5, 10, 0));

    const QString account = QStringLiteral("account_number=") + BankTransactionService::kAccountNumber;
    // A date with no time means from that day's midnight, so "before midnight" at 23:59 on the 4th
    // is left out.
    const test::HttpResult today = list(account + "&transaction_date_min=2025-03-05&limit=20");
    ASSERT_EQ(today.status, 200) << today.body.constData();
    EXPECT_EQ(contents(today), QStringList({"late morning", "morning"}));
    const QJsonObject newest = today.json().value("transactions").toArray().first().toObject();
    // amount_in comes as a string with two decimals: 349000 becomes "349000.00".
    EXPECT_EQ(newest.value("amount_in").toString(), QStringLiteral("349000.00"));
    EXPECT_EQ(newest.value("transaction_date").toString(), QStringLiteral("2025-03-05 10:00:00"));
    EXPECT_EQ(newest.value("account_number").toString(),
              QString::fromLatin1(BankTransactionService::kAccountNumber));

    EXPECT_EQ(contents(list(account + "&transaction_date_min=2025-03-04")),
              QStringList({"late morning", "morning", "before midnight"}));
    EXPECT_EQ(contents(list(account + "&transaction_date_min=2025-03-05&limit=1")),
              QStringList({"late morning"}));
    // Without account_number, both accounts are listed; the filter starts at 09:00, so "morning"
    // at 08:00 drops out while "other account" at 09:00 stays.
    EXPECT_EQ(contents(list("transaction_date_min=2025-03-05%2009:00:00")),
              QStringList({"late morning", "other account"}));
    // The time counts to the second.
    EXPECT_EQ(contents(list(account + "&transaction_date_min=2025-03-05%2010:00:00")),
              QStringList({"late morning"}));
    EXPECT_EQ(contents(list(account + "&transaction_date_min=2025-03-05%2010:00:01")), QStringList());

    // A missing header, a Bearer with no key and a non-Bearer scheme each give 401.
    const QList<std::pair<QString, QByteArray>> refused{
        {account, QByteArray()}, {account, "Bearer "}, {account, "Basic c2FuZGJveA=="}};
    for (const auto& [query, authorization] : refused)
        EXPECT_EQ(list(query, authorization).status, 401) << authorization.constData();
    // A date that cannot be parsed, or a limit of 0, gives 400.
    EXPECT_EQ(list("transaction_date_min=yesterday").status, 400);
    EXPECT_EQ(list("limit=0").status, 400);
}

TEST_F(PaymentSandboxTest, AdminCallBooksAnIncomingTransfer)
{
    // The date string is read as bank time, so "2025-03-05 09:30:00" equals at(5, 9, 30).
    const test::HttpResult booked =
        http->admin("banktransactions/book",
                    {{"content", "VLNTR 7KQ2 X9F4M1"}, {"amount", 349000}, {"date", "2025-03-05 09:30:00"}});
    ASSERT_EQ(booked.status, 200) << booked.body.constData();
    ASSERT_EQ(bank->bookings().size(), 1);
    EXPECT_EQ(bank->bookings().first().content, QStringLiteral("VLNTR 7KQ2 X9F4M1"));
    EXPECT_EQ(bank->bookings().first().amount, 349000);
    EXPECT_EQ(bank->bookings().first().date, at(5, 9, 30));
    EXPECT_EQ(bank->bookings().first().accountNumber,
              QString::fromLatin1(BankTransactionService::kAccountNumber));

    // Missing content, missing amount, a fractional amount, a zero amount and an unreadable date
    // each give 400 and book nothing, as the unchanged count shows.
    EXPECT_EQ(http->admin("banktransactions/book", {{"content", "x"}}).status, 400);
    EXPECT_EQ(http->admin("banktransactions/book", {{"amount", 5}}).status, 400);
    EXPECT_EQ(http->admin("banktransactions/book", {{"content", "x"}, {"amount", 1.5}}).status, 400);
    EXPECT_EQ(http->admin("banktransactions/book", {{"content", "x"}, {"amount", 0}}).status, 400);
    EXPECT_EQ(
        http->admin("banktransactions/book", {{"content", "x"}, {"amount", 5}, {"date", "today"}}).status,
        400);
    EXPECT_EQ(bank->bookings().size(), 1);

    // Without a date the transfer is booked now, so a page opened just now finds it.
    ASSERT_EQ(http->admin("banktransactions/book", {{"content", "VLNTR AB12 CD34EF"}, {"amount", 5}}).status,
              200);
    // checkPayment, aimed at the sandbox by SetUp, must find the dateless booking when searching
    // from now.
    EXPECT_TRUE(velantis::test::runTask(SepayService::instance().checkPayment(
        5, QStringLiteral("VLNTR AB12 CD34EF"), QDateTime::currentDateTimeUtc())));
}

// The list's dates are the bank's (UTC+7), whatever zone the computer is in: a booking made now
// carries the bank's wall time, and a filter names the bank's wall time.
TEST_F(PaymentSandboxTest, DatesAreTheBanksTime)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With no date given, the booking takes the current time at +7; the two-second allowance
    // covers the time between reading now and booking.
    bank->book("now", 1000);
    const QDateTime booked = bank->bookings().first().date;
    EXPECT_EQ(booked.offsetFromUtc(), 7 * 3600);
    EXPECT_LE(qAbs(booked.secsTo(now)), 2);
    const test::HttpResult answer =
        list(QStringLiteral("transaction_date_min=") +
             QString::fromLatin1(QUrl::toPercentEncoding(SepayService::listStart(now))));
    ASSERT_EQ(answer.status, 200) << answer.body.constData();
    EXPECT_EQ(contents(answer), QStringList({"now"}));
    EXPECT_EQ(answer.json().value("transactions").toArray().first().toObject().value("transaction_date"),
              booked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // A booking given in another zone is the same instant at the bank.
    bank->book("from UTC", 1000, QDateTime(QDate(2025, 3, 5), QTime(17, 30), Qt::UTC));
    EXPECT_EQ(bank->bookings().last().date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2025-03-06 00:30:00"));
    EXPECT_EQ(contents(list("transaction_date_min=2025-03-06")), QStringList({"now", "from UTC"}));
    // One second past the UTC booking's instant leaves only "now".
    EXPECT_EQ(contents(list("transaction_date_min=2025-03-06%2000:30:01")), QStringList({"now"}));
}

TEST_F(PaymentSandboxTest, BookingsSurviveARestart)
{
    bank->book("kept", 1000, at(5, 7, 0));
    QTemporaryDir folder;
    const QString file = folder.filePath("state.json");
    ASSERT_TRUE(sandbox->saveState(file));
    // reset clears bookings in place, so bank still points at the same service afterward.
    sandbox->reset();
    EXPECT_TRUE(bank->bookings().isEmpty());
    ASSERT_TRUE(sandbox->loadState(file));
    ASSERT_EQ(bank->bookings().size(), 1);
    EXPECT_EQ(bank->bookings().first().content, QStringLiteral("kept"));
    // The stored date round-trips exactly, offset included.
    EXPECT_EQ(bank->bookings().first().date, at(5, 7, 0));
}

TEST_F(PaymentSandboxTest, QrStandInIsARealCodeOfBankAccountAmountContentAndHolder)
{
    // decodeQr needs the zbarimg tool on the machine.
    ASSERT_TRUE(velantis::test::haveQrDecoder()) << "zbarimg missing: run scripts/bootstrap --tests";
    const QString code = QStringLiteral("VLNTR 7KQ2 X9F4M1");
    // The QR address starts with the sandbox origin through VIETQR_IMAGE_BASE_URL, so stripping
    // the origin leaves the path.
    const QString address = SepayService::buildQrUrl(349000, code);
    const test::HttpResult answer = http->send("GET", address.mid(sandbox->origin().size()));
    ASSERT_EQ(answer.status, 200);
    const QImage image = QImage::fromData(answer.body, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());

    const std::optional<QString> text = velantis::test::decodeQr(image);
    ASSERT_TRUE(text);
    // The encoded text must equal qrText for bank MB, the sandbox account, the amount as a string,
    // the content and the holder name.
    EXPECT_EQ(*text, VietQrService::qrText("MB", "0123456789", "349000", code, "VELANTIS SANDBOX"));
    // A path naming only the bank and account answers 404.
    EXPECT_EQ(http->send("GET", "/image/MB-0123456789.png").status, 404);
}

TEST_F(PaymentSandboxTest, LogosForEveryBankThePaymentPageShows)
{
    QStringList codes;
    // The sandbox's bank codes must match the payment page's list, in the same order.
    for (const SepayService::Bank& supported : SepayService::supportedBanks())
        codes.append(supported.code);
    EXPECT_EQ(VietQrService::bankCodes(), codes);
    for (const QString& code : codes) {
        const test::HttpResult answer =
            http->send("GET", QStringLiteral("/img/") + code + QStringLiteral(".png"));
        ASSERT_EQ(answer.status, 200) << code.toStdString();
        // Every logo is a 200×200 PNG; an unknown code gives 404.
        EXPECT_EQ(QImage::fromData(answer.body, "PNG").size(), QSize(200, 200)) << code.toStdString();
    }
    EXPECT_EQ(http->send("GET", "/img/NOPE.png").status, 404);
}

} // namespace
} // namespace velantis::sandbox
