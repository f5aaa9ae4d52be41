/*
 * Builds throw-away code-signing material once per process in a temporary directory by running
 * openssl and osslsigncode: a self-signed CA, two leaf certificates it issued, and two signed
 * copies of a hand-built minimal PE32+ image. The constructor stops at the first missing tool or
 * failed step and leaves the reason in missing_, which later steps check through available(). run
 * stores that reason whenever a command fails. makeLeaf gives the hex SHA-256 of a leaf's DER
 * encoding and sign gives the signed file's bytes; both are empty on failure.
 */
#include "support/code_signing_kit.h"
#include "support/wait_bound.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QtEndian>

namespace velantis::test {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

template <class T> void put(QByteArray& image, qsizetype offset, T value)
{
    // Writes the value little-endian at the offset, which must leave room for it inside the image.
    qToLittleEndian(value, image.data() + offset);
}

} // namespace

const CodeSigningKit& CodeSigningKit::shared()
{
    // A function-local static, built on the first call with initialization that C++ makes
    // thread-safe, and reused afterwards.
    static const CodeSigningKit kit;
    return kit;
}

QByteArray CodeSigningKit::tinyPe()
{
    constexpr qsizetype kDos = 64, kCoff = 20, kOptional = 240, kAlign = 0x200;
    // Two file-alignment blocks make 1024 bytes: headers in the first 0x200, the section's raw
    // data in the second.
    QByteArray image(2 * kAlign, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    put<quint32>(image, 0x3c, kDos); // e_lfanew
    // The PE signature sits at 64, COFF at 68, the optional header at 88 and the section header at
    // 88 + 240 = 328.
    const qsizetype pe = kDos;
    image.replace(pe, 4, QByteArray("PE\0\0", 4));
    const qsizetype coff = pe + 4;
    put<quint16>(image, coff, 0x8664);         // x86-64
    put<quint16>(image, coff + 2, 1);          // one section
    put<quint16>(image, coff + 16, kOptional); // optional header size
    put<quint16>(image, coff + 18, 0x22);      // executable, large-address aware
    const qsizetype optional = coff + kCoff;
    put<quint16>(image, optional, 0x20b);       // PE32+
    put<quint32>(image, optional + 16, 0x1000); // entry point
    put<quint64>(image, optional + 24, 0x140000000ULL);
    put<quint32>(image, optional + 32, 0x1000); // section alignment
    put<quint32>(image, optional + 36, kAlign); // file alignment
    put<quint16>(image, optional + 40, 6);      // OS version
    put<quint16>(image, optional + 48, 6);      // subsystem version
    put<quint32>(image, optional + 56, 0x2000); // image size
    put<quint32>(image, optional + 60, kAlign); // headers size
    put<quint16>(image, optional + 68, 2);      // GUI subsystem
    put<quint32>(image, optional + 108, 16);    // data directories
    const qsizetype section = optional + kOptional;
    // Only five bytes are replaced; the rest of the name field stays zero.
    image.replace(section, 5, ".text");
    put<quint32>(image, section + 8, 0x1000);  // virtual size
    put<quint32>(image, section + 12, 0x1000); // virtual address
    put<quint32>(image, section + 16, kAlign); // raw size
    put<quint32>(image, section + 20, kAlign); // raw offset
    put<quint32>(image, section + 36, 0x60000020);
    // The section's first raw byte at 0x200 is mapped at virtual address 0x1000, which is also the
    // entry point.
    image[kAlign] = char(0xc3); // ret
    return image;
}

bool CodeSigningKit::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Relative file names in every command resolve inside the kit's temporary directory.
    process.setWorkingDirectory(dir_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A timeout, crash or non-zero exit all count as failure and keep the tool's output in
    // missing_.
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        missing_ = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll());
        return false;
    }
    return true;
}

QString CodeSigningKit::makeLeaf(const QString& name, const QString& subject)
{
    // First a new key and CSR, then the CA signs it with the leaf.cnf extensions for two days;
    // either step failing returns empty.
    if (!run(QStringLiteral("openssl"), {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key",
                                         "-out", name + ".csr", "-subj", subject}) ||
        !run(QStringLiteral("openssl"),
             {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
              "-out", name + ".pem", "-days", "2", "-extfile", "leaf.cnf", "-extensions", "v3leaf"}))
        return {};
    const QList<QSslCertificate> certificate =
        QSslCertificate::fromData(readAll(dir_.filePath(name + ".pem")));
    // Output that cannot be parsed as a certificate gives an empty fingerprint without setting
    // missing_.
    if (certificate.isEmpty())
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.first().toDer(), QCryptographicHash::Sha256).toHex());
}

QByteArray CodeSigningKit::sign(const QString& leaf, const QString& name)
{
    if (!run(QStringLiteral("osslsigncode"),
             {"sign", "-certs", leaf + ".pem", "-key", leaf + ".key", "-in", "tiny.exe", "-out", name}))
        return {};
    return readAll(dir_.filePath(name));
}

CodeSigningKit::CodeSigningKit()
{
    // Both tools are looked up on PATH before anything is written.
    for (const char* tool : {"openssl", "osslsigncode"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            missing_ = QStringLiteral("%1 is not installed (scripts/bootstrap --tests)").arg(tool);
            return;
        }
    }
    const QByteArray leafExtensions = "[v3leaf]\nbasicConstraints=critical,CA:FALSE\n"
                                      "keyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n"
                                      "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n";
    if (!writeAll(dir_.filePath("leaf.cnf"), leafExtensions) ||
        !writeAll(dir_.filePath("tiny.exe"), tinyPe())) {
        missing_ = QStringLiteral("cannot write into ") + dir_.path();
        return;
    }
    if (!run(QStringLiteral("openssl"),
             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
              "3", "-subj", "/CN=Velantis Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign,cRLSign"}))
        return;
    caPem_ = readAll(dir_.filePath("ca.pem"));
    leafSha256_ = makeLeaf(QStringLiteral("publisher"), QStringLiteral("/CN=Velantis Test Publisher"));
    otherLeafSha256_ = makeLeaf(QStringLiteral("other"), QStringLiteral("/CN=Someone Else"));
    // Stops here when any openssl step has set missing_.
    if (!available())
        return;
    // Both leaves sign the same tiny.exe into different output files.
    signedByPublisher_ = sign(QStringLiteral("publisher"), QStringLiteral("by-publisher.exe"));
    signedByOther_ = sign(QStringLiteral("other"), QStringLiteral("by-other.exe"));
    // Catches steps that failed without setting missing_, such as an unreadable file or a
    // certificate that did not parse.
    if (available() && (caPem_.isEmpty() || leafSha256_.isEmpty() || signedByPublisher_.isEmpty()))
        missing_ = QStringLiteral("the signing material could not be made");
}

} // namespace velantis::test
