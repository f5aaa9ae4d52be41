/*
 * Accepts a file only when an external signature tool, given the publisher CA through a temporary
 * file and the pinned leaf hash, exits normally with code 0. Each other outcome, from a malformed
 * pin or a missing tool to a failed start, a time-out or a non-zero exit, goes through refuse(),
 * which logs and throws AppException. setTool() replaces the program name that every later
 * verify() looks up.
 */
#include "platform/authenticode_verifier.h"

#include <QCoroProcess>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <memory>

#include "platform/app_exception.h"
#include "platform/paths.h"
#include "velantis/build_settings.h"

Q_LOGGING_CATEGORY(lcVerify, "velantis.update")

namespace velantis {
namespace {

QString& toolSetting()
{
    static QString program = QStringLiteral("osslsigncode");
    return program;
}

[[noreturn]] void refuse(const QString& why)
{
    qCWarning(lcVerify).noquote() << "installer refused:" << why;
    throw AppException(QStringLiteral("Bộ cài đặt không được chấp nhận: ") + why);
}

} // namespace

AuthenticodeVerifier::Trust AuthenticodeVerifier::productTrust()
{
    return {QByteArray(build::kUpdateCaPem), QString::fromLatin1(build::kUpdateLeafSha256)};
}

void AuthenticodeVerifier::setTool(QString program)
{
    toolSetting() = std::move(program);
}

QString AuthenticodeVerifier::tool()
{
    return toolSetting();
}

QCoro::Task<void> AuthenticodeVerifier::verify(QString file, Trust trust)
{
    // The pin must be exactly 64 hex digits after trimming, in either case; a 63-digit pin or one
    // with inner spaces is refused before any tool runs.
    static const QRegularExpression hexPin(QStringLiteral("\\A[0-9A-Fa-f]{64}\\z"));
    if (trust.caPem.trimmed().isEmpty() || !hexPin.match(trust.leafSha256.trimmed()).hasMatch())
        refuse(QStringLiteral("bản dựng này chưa có chứng chỉ của nhà phát hành."));
    const QString program = QStandardPaths::findExecutable(tool());
    if (program.isEmpty())
        refuse(QStringLiteral("không tìm thấy công cụ kiểm tra chữ ký (osslsigncode)."));

    // The tool reads the CA from a file; it is closed after writing but stays on disk until caFile
    // is destroyed when verify() finishes.
    QTemporaryFile caFile(Paths::temporaryDir() + QStringLiteral("/velantis-publisher-ca-XXXXXX.pem"));
    if (!caFile.open() || caFile.write(trust.caPem) != trust.caPem.size() || !caFile.flush())
        refuse(QStringLiteral("không ghi được chứng chỉ để kiểm tra."));
    caFile.close();

    // A pin given as "AB12…" reaches the tool as "sha256:ab12…": trimmed, lowered and prefixed.
    const QStringList arguments{QStringLiteral("verify"),
                                QStringLiteral("-in"),
                                file,
                                QStringLiteral("-CAfile"),
                                caFile.fileName(),
                                QStringLiteral("-require-leaf-hash"),
                                QStringLiteral("sha256:") + trust.leafSha256.trimmed().toLower()};
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProgram(program);
    process->setArguments(arguments);
    auto coro = qCoro(process.get());
    const bool started = co_await coro.start(QIODevice::ReadOnly);
    if (!started)
        refuse(QStringLiteral("không chạy được công cụ kiểm tra chữ ký."));
    // Waits up to kToolTimeout (120 s) while the event loop runs; on expiry the tool is killed and
    // given up to one blocking second to exit before the refusal.
    const bool finished = co_await coro.waitForFinished(std::chrono::milliseconds(kToolTimeout));
    if (!finished) {
        process->kill();
        process->waitForFinished(1000);
        refuse(QStringLiteral("kiểm tra chữ ký quá lâu."));
    }
    const QByteArray output = process->readAll();
    // A crash counts as a failure even with exit code 0; only here is the tool's merged output
    // logged.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        qCInfo(lcVerify).noquote() << "osslsigncode:" << QString::fromUtf8(output).trimmed();
        refuse(QStringLiteral("chữ ký số không hợp lệ hoặc không phải của nhà phát hành."));
    }
}

} // namespace velantis
