// The installer's signature check with Debian's osslsigncode, on a tiny executable signed here with
// throw-away certificates.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/app_exception.h"
#include "platform/authenticode_verifier.h"
#include "support/code_signing_kit.h"
#include "support/run_task.h"
#include "support/temp_root.h"

namespace velantis {
namespace {

// Every test is skipped, with the reason the kit reports, when the signing kit cannot be used on
// this machine.
class AuthenticodeCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kit.available())
            GTEST_SKIP() << kit.missing().toStdString();
    }
    // setTool changes a global setting, and AMissingToolRefusesEveryFile points it at a program
    // that does not exist. Restoring it here keeps later tests from running that missing tool.
    void TearDown() override { AuthenticodeVerifier::setTool(QStringLiteral("osslsigncode")); }

    QString write(const QByteArray& bytes)
    {
        // Every case writes to the same file name, so Truncate keeps a short case such as "hello"
        // from keeping the bytes of an earlier, longer one.
        const QString path = QDir(root.path()).filePath(QStringLiteral("Velantis_Update_v9.exe"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Empty when accepted, else the refusal's message.
    QString check(const QByteArray& bytes, const AuthenticodeVerifier::Trust& trust)
    {
        // runTask drives the verification to its end. A refusal arrives as an AppException and is
        // turned into its message; an exception of any other type is not caught and fails the
        // test.
        try {
            test::runTask(AuthenticodeVerifier::verify(write(bytes), trust));
            return {};
        } catch (const AppException& refusal) {
            return refusal.message();
        }
    }

    const test::CodeSigningKit& kit = test::CodeSigningKit::shared();
    test::TempRoot root;
};

// The genuine file under the genuine trust passes first. Each later case changes just one thing,
// either the file or the trust, and all of them but the capitalised pin must be refused.
TEST_F(AuthenticodeCheck, OnlyTheUnchangedFileSignedByThePinnedPublisherUnderItsCaPasses)
{
    EXPECT_EQ(check(kit.signedByPublisher(), kit.trust()), QString());

    QByteArray changed = kit.signedByPublisher();
    changed[0x200] = char(0x90); // one byte of the code
    AuthenticodeVerifier::Trust otherPin = kit.trust();
    otherPin.leafSha256 = kit.otherLeafSha256();
    AuthenticodeVerifier::Trust upperCasePin = kit.trust();
    // The last case expects this pin to be accepted, so the pin's hex digits are compared without
    // regard to case.
    upperCasePin.leafSha256 = upperCasePin.leafSha256.toUpper();
    // A PEM-framed block that is not the kit's CA, used where the file was signed under a
    // different CA.
    const QByteArray otherCa = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        AuthenticodeVerifier::Trust trust;
        bool accepted;
    };
    // Trust is built here as {caPem, leafSha256}. An empty CA or an empty pin must lead to a
    // refusal, never to the check being skipped.
    const Case cases[] = {
        {"unsigned", test::CodeSigningKit::tinyPe(), kit.trust(), false},
        {"signed by another leaf of the same CA", kit.signedByOtherLeaf(), kit.trust(), false},
        {"one byte changed after signing", changed, kit.trust(), false},
        {"the pin of another leaf", kit.signedByPublisher(), otherPin, false},
        {"a CA that did not issue it", kit.signedByPublisher(), {otherCa, kit.trust().leafSha256}, false},
        {"no CA in the build", kit.signedByPublisher(), {{}, kit.trust().leafSha256}, false},
        {"no pin in the build", kit.signedByPublisher(), {kit.trust().caPem, {}}, false},
        {"a malformed pin", kit.signedByPublisher(), {kit.trust().caPem, QStringLiteral("abc")}, false},
        {"not an executable", "hello", kit.trust(), false},
        {"the pin in capitals", kit.signedByPublisher(), upperCasePin, true},
    };
    for (const Case& c : cases) {
        const QString refusal = check(c.bytes, c.trust);
        // A case counts as accepted exactly when no refusal message came back; the message is
        // printed to help when a case fails.
        EXPECT_EQ(refusal.isEmpty(), c.accepted) << c.what << ": " << refusal.toStdString();
        if (!c.accepted) {
            // Every refusal, whatever its cause, starts with the same fixed prefix.
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("Bộ cài đặt không được chấp nhận: "))) << c.what;
        }
    }
}

TEST_F(AuthenticodeCheck, AMissingToolRefusesEveryFile)
{
    // The tool name is not installed anywhere, and the expected message names the tool in
    // parentheses. TearDown puts the real name back afterwards.
    AuthenticodeVerifier::setTool(QStringLiteral("osslsigncode-not-installed"));
    EXPECT_EQ(check(kit.signedByPublisher(), kit.trust()),
              QStringLiteral(
                  "Bộ cài đặt không được chấp nhận: không tìm thấy công cụ kiểm tra chữ ký (osslsigncode)."));
}

} // namespace
} // namespace velantis
