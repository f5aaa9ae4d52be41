#pragma once

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace velantis::test {

// The text of the one QR code in `image`, read by zbarimg (zbar-tools, installed by
// scripts/bootstrap --tests); none when no code is found or zbarimg is missing.
inline std::optional<QString> decodeQr(const QImage& image)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QTemporaryDir folder;
    if (zbarimg.isEmpty() || !folder.isValid())
        return std::nullopt;
    const QString file = folder.filePath(QStringLiteral("qr.png"));
    if (!image.save(file))
        return std::nullopt;
    QProcess process;
    process.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

inline bool haveQrDecoder()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

} // namespace velantis::test
