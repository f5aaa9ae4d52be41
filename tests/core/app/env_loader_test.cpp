/*
 * Tests the EnvLoader singleton in three areas: parsing KEY=VALUE text into its values map,
 * choosing between the plaintext .env and the encrypted .env.enc asset, and decrypting that asset
 * with AES-256-CBC. Before each test the fixture resets the loader and installs a test passphrase.
 * Assets are written into a temporary root, and a log capture records the single status message
 * that load prints. Encrypted fixtures are made with OpenSSL by aes256CbcEncrypt, and encAsset
 * wraps them as a base64 IV, a newline, then base64 ciphertext. Every broken asset must leave no
 * keys and report the same message as having no file at all.
 */
#include "core/app/env_loader.h"

#include "support/log_capture.h"
#include "support/temp_root.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <ostream>

using namespace velantis;

namespace {

// The exact status lines load prints. Tests compare the whole message list, so a value written to
// the log would also fail them.
const QString kLoadedPlain = QStringLiteral("Loaded .env (plaintext)");
const QString kLoadedEncrypted = QStringLiteral("Loaded .env.enc (encrypted)");
const QString kNoEnv = QStringLiteral("No env file found, using defaults");

// 30 printable characters, like the product's; the key is it padded with "0" to 32 bytes.
const QByteArray kPassphrase = "Kx7-fixture-passphrase-30chars";
// kPassphrase with two "0" bytes appended to reach the 32-byte AES-256 key.
const QByteArray kKey = "Kx7-fixture-passphrase-30chars00";
// Sixteen bytes, one AES block, as a CBC IV requires.
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Encrypts with OpenSSL and reports failures through EXPECT rather than aborting. With pad false
// PKCS7 padding is off, so the plaintext must be a multiple of 16 bytes; this is how the
// bad-padding fixture is made.
QByteArray aes256CbcEncrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plaintext,
                            bool pad = true)
{
    // The unique_ptr frees the cipher context on every path out of the function.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())),
              1);
    EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
    // Room for the input plus one block, the most PKCS7 padding can add.
    QByteArray out(plaintext.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                                reinterpret_cast<const unsigned char*>(plaintext.constData()),
                                int(plaintext.size())),
              1);
    EXPECT_EQ(
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &finalWritten),
        1);
    // Trims to the bytes actually produced: the 58-byte kPlainEnv becomes 64 bytes of ciphertext.
    out.truncate(written + finalWritten);
    return out;
}

QByteArray encAsset(const QByteArray& iv, const QByteArray& ciphertext)
{
    // QByteArray::toBase64 inserts no line breaks, so each part stays on a single line.
    return iv.toBase64() + '\n' + ciphertext.toBase64();
}

const QByteArray kPlainEnv = "API_KEY=secret-value-123\nBASE_URL=https://example.test/v1\n";
const QMap<QString, QString> kPlainEnvValues{{"API_KEY", "secret-value-123"},
                                             {"BASE_URL", "https://example.test/v1"}};

class EnvLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, so the passphrase set next is not cleared along with the previous
        // test's values.
        loader().resetForTest();
        loader().setPassphraseForTest(kPassphrase);
    }
    void TearDown() override { loader().resetForTest(); }

    static EnvLoader& loader() { return EnvLoader::instance(); }

    // Plants the file in Paths::assetsDir(), where load looks for assets.
    void writeAsset(const QString& name, const QByteArray& content)
    {
        QFile file(QDir(Paths::assetsDir()).filePath(name));
        // ASSERT_TRUE in a void helper only returns from the helper, not from the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // waitFor runs the load coroutine to completion before the test goes on.
    void load() { QCoro::waitFor(loader().load()); }

    test::TempRoot root_;
    test::LogCapture console_;
};

// --- .env parsing ---------------------------------------------------------------------------

struct ParseCase {
    const char* name;
    const char* text;
    QMap<QString, QString> expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnvParseTest : public EnvLoaderTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(EnvParseTest, ParsesLines)
{
    // Parses the text directly, with no file and no decryption involved.
    loader().parseEnv(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(loader().values(), GetParam().expected);
}

// Keys and values are trimmed of spaces and tabs, and a line splits at its first "=". Comments,
// lines without "=" and empty keys are skipped. Quotes, an inline "#", backslashes and "$" are
// kept literally, CRLF endings are accepted and the last duplicate wins.
INSTANTIATE_TEST_SUITE_P(
    Lines, EnvParseTest,
    ::testing::Values(
        ParseCase{"BlanksAroundKeyAndFirstEquals", "  KEY  =  a=b = c  ", {{"KEY", "a=b = c"}}},
        ParseCase{"TabsAroundLine", "\tKEY\t=\tvalue\t", {{"KEY", "value"}}},
        ParseCase{"CommentLinesSkipped", "# A=1\n   # B=2\nC=3", {{"C", "3"}}},
        ParseCase{"EmptyKeySkipped", "=value\n  = other\nD=4", {{"D", "4"}}},
        ParseCase{"LineWithoutEqualsSkipped", "JUSTTEXT\nE=5", {{"E", "5"}}},
        ParseCase{
            "QuotesKept", "Q=\"quoted value\"\nS='single'", {{"Q", "\"quoted value\""}, {"S", "'single'"}}},
        ParseCase{"HashAfterValueKept", "H=abc # note", {{"H", "abc # note"}}},
        ParseCase{"NoEscapesOrExpansion", "P=${HOME}\\n$X", {{"P", "${HOME}\\n$X"}}},
        ParseCase{"CrlfLineEndings", "A=1\r\nB=2\r\n\r\nC=3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        ParseCase{"BlankLinesSkipped", "\n\n   \nA=1\n\n", {{"A", "1"}}},
        ParseCase{"DuplicateKeyLastWins", "D=first\nD=second", {{"D", "second"}}},
        ParseCase{"EmptyValuePresent", "EMPTY=\nBLANK=   ", {{"EMPTY", ""}, {"BLANK", ""}}},
        ParseCase{"VietnameseValue", "NAME=Cửa hàng Việt", {{"NAME", "Cửa hàng Việt"}}},
        ParseCase{"EmptyText", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EnvLoaderTest, ParseAddsToEarlierValues)
{
    // A second parse merges into the map: B is overwritten while A stays.
    loader().parseEnv("A=1\nB=2");
    loader().parseEnv("B=3\nC=4");
    EXPECT_EQ(loader().values(), (QMap<QString, QString>{{"A", "1"}, {"B", "3"}, {"C", "4"}}));
}

TEST_F(EnvLoaderTest, EmptyValueIsPresentAndMissingKeyIsAbsent)
{
    loader().parseEnv("EMPTY=");
    // operator[] returns an optional: an empty value is present but empty, while a missing key
    // gives nullopt.
    EXPECT_EQ(loader()["EMPTY"], std::optional<QString>(QString()));
    EXPECT_TRUE(loader()["EMPTY"].has_value());
    EXPECT_FALSE(loader()["MISSING"].has_value());
    EXPECT_FALSE(loader()["empty"].has_value()) << "keys are case-sensitive";
}

// --- load: asset choice ---------------------------------------------------------------------

TEST_F(EnvLoaderTest, LoadsPlainAssetWithoutPrintingValues)
{
    writeAsset(".env", kPlainEnv);
    load();
    EXPECT_EQ(loader().values(), kPlainEnvValues);
    EXPECT_EQ(console_.messages(), QStringList{kLoadedPlain});
}

TEST_F(EnvLoaderTest, EmptyPlainAssetWinsOverValidEncryptedAsset)
{
    // Whether .env exists decides the choice, even when it is empty; the valid .env.enc is then
    // never read.
    writeAsset(".env", "");
    writeAsset(".env.enc", encAsset(kIv, aes256CbcEncrypt(kKey, kIv, kPlainEnv)));
    load();
    EXPECT_TRUE(loader().values().isEmpty());
    EXPECT_EQ(console_.messages(), QStringList{kLoadedPlain});
}

TEST_F(EnvLoaderTest, NoAssetLeavesEveryKeyAbsent)
{
    load();
    EXPECT_TRUE(loader().values().isEmpty());
    EXPECT_EQ(console_.messages(), QStringList{kNoEnv});
}

TEST_F(EnvLoaderTest, PlainAssetThatIsNotUtf8FallsBackToEncryptedAsset)
{
    // A .env that is not valid UTF-8 is passed over, and the encrypted asset is used instead.
    writeAsset(".env", "A=\xff\xfe\n");
    writeAsset(".env.enc", encAsset(kIv, aes256CbcEncrypt(kKey, kIv, kPlainEnv)));
    load();
    EXPECT_EQ(loader().values(), kPlainEnvValues);
    EXPECT_EQ(console_.messages(), QStringList{kLoadedEncrypted});
}

// --- load: encrypted asset ------------------------------------------------------------------

struct KeyCase {
    const char* name;
    QByteArray passphrase;
    QByteArray key;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnvKeyTest : public EnvLoaderTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EnvKeyTest, DecryptsWithPaddedOrCutPassphrase)
{
    // The key is the passphrase padded with "0" or cut to 32 bytes. For example "abc" becomes abc
    // followed by 29 zeros, and 36 characters keep only their first 32.
    loader().setPassphraseForTest(GetParam().passphrase);
    writeAsset(".env.enc", encAsset(kIv, aes256CbcEncrypt(GetParam().key, kIv, kPlainEnv)));
    load();
    EXPECT_EQ(loader().values(), kPlainEnvValues);
    EXPECT_EQ(console_.messages(), QStringList{kLoadedEncrypted});
}

INSTANTIATE_TEST_SUITE_P(Passphrases, EnvKeyTest,
                         ::testing::Values(KeyCase{"ThirtyCharacters", kPassphrase, kKey},
                                           KeyCase{"Short", "abc", "abc00000000000000000000000000000"},
                                           KeyCase{"Exactly32", "0123456789abcdefghijklmnopqrstuv",
                                                   "0123456789abcdefghijklmnopqrstuv"},
                                           KeyCase{"LongerIsCut", "0123456789abcdefghijklmnopqrstuvWXYZ",
                                                   "0123456789abcdefghijklmnopqrstuv"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EnvLoaderTest, EncryptedAssetLayoutsThatDecrypt)
{
    const QByteArray iv = kIv.toBase64();
    const QByteArray ct = aes256CbcEncrypt(kKey, kIv, kPlainEnv).toBase64();
    // Accepted layouts: a trailing newline, CRLF endings, and spaces or blank lines around each
    // part.
    const QByteArray layouts[] = {
        iv + "\n" + ct,
        iv + "\n" + ct + "\n",
        iv + "\r\n" + ct + "\r\n",
        "  " + iv + "  \n\n  " + ct + "  \n\n",
    };
    for (const QByteArray& layout : layouts) {
        SCOPED_TRACE(layout.toStdString());
        // Repeats the fixture's setup for each layout, so values kept from the previous layout
        // cannot satisfy the check.
        loader().resetForTest();
        loader().setPassphraseForTest(kPassphrase);
        console_.clear();
        writeAsset(".env.enc", layout);
        load();
        EXPECT_EQ(loader().values(), kPlainEnvValues);
        EXPECT_EQ(console_.messages(), QStringList{kLoadedEncrypted});
    }
}

struct BrokenCase {
    const char* name;
    QByteArray passphrase;
    QByteArray asset;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnvBrokenAssetTest : public EnvLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(EnvBrokenAssetTest, LeavesNoKeysAndSaysDefaults)
{
    // Every broken case must end exactly like a missing asset: no keys and the "defaults" message.
    loader().setPassphraseForTest(GetParam().passphrase);
    writeAsset(".env.enc", GetParam().asset);
    load();
    EXPECT_TRUE(loader().values().isEmpty());
    EXPECT_EQ(console_.messages(), QStringList{kNoEnv});
}

const QByteArray kGoodCiphertext = aes256CbcEncrypt(kKey, kIv, kPlainEnv);
// Sixteen "A"s decrypt to a final byte of 0x41: not a valid PKCS7 padding.
const QByteArray kBadPadding = aes256CbcEncrypt(kKey, kIv, QByteArray(16, 'A'), false);

// Broken cases: IV and ciphertext on one line, an IV alone, an empty file, a wrong key, bad
// padding, invalid base64, ciphertext split over two lines, an IV of 8 or 32 bytes, empty or
// truncated ciphertext, and an empty passphrase.
INSTANTIATE_TEST_SUITE_P(
    Assets, EnvBrokenAssetTest,
    ::testing::Values(
        BrokenCase{"OneLine", kPassphrase, kIv.toBase64() + kGoodCiphertext.toBase64()},
        BrokenCase{"OneLineIvOnly", kPassphrase, kIv.toBase64()}, BrokenCase{"EmptyFile", kPassphrase, ""},
        BrokenCase{"WrongPassphrase", "another-passphrase-of-30-chars", encAsset(kIv, kGoodCiphertext)},
        BrokenCase{"BadPadding", kPassphrase, encAsset(kIv, kBadPadding)},
        BrokenCase{"BadBase64Iv", kPassphrase, "AAECAwQFBgcICQoLDA0ODw!!\n" + kGoodCiphertext.toBase64()},
        BrokenCase{"BadBase64Ciphertext", kPassphrase,
                   kIv.toBase64() + "\n" + kGoodCiphertext.toBase64() + "*"},
        BrokenCase{"CiphertextOverTwoLines", kPassphrase,
                   kIv.toBase64() + "\n" + kGoodCiphertext.toBase64().insert(8, '\n')},
        BrokenCase{"IvOfEightBytes", kPassphrase, encAsset(kIv.left(8), kGoodCiphertext)},
        BrokenCase{"IvOfThirtyTwoBytes", kPassphrase, encAsset(kIv + kIv, kGoodCiphertext)},
        BrokenCase{"EmptyCiphertext", kPassphrase, kIv.toBase64() + "\n"},
        BrokenCase{"TruncatedCiphertext", kPassphrase, encAsset(kIv, kGoodCiphertext.chopped(1))},
        // An unconfigured build must not fall back to the key of an empty pass phrase ("000...0").
        BrokenCase{"NoPassphraseConfigured", "",
                   encAsset(kIv, aes256CbcEncrypt(QByteArray(32, '0'), kIv, kPlainEnv))}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
