#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>

namespace velantis {

// Checks that a downloaded Windows executable carries a valid Authenticode signature that chains to
// the publisher's CA and whose signing certificate is the pinned one (SHA-256 of its DER form). The
// check is Debian's `osslsigncode verify`, with only options that its 2.5 release and later ones all
// accept. Anything short of a clean pass refuses the file: no CA or no pin configured, a malformed
// pin, the tool missing, or the tool failing or running past its time. UI thread only; the tool runs
// as a separate process and the event loop keeps turning meanwhile.
class AuthenticodeVerifier final {
public:
    struct Trust {
        QByteArray caPem;   // the publisher's CA certificate(s), PEM
        QString leafSha256; // hex, 64 digits
    };

    AuthenticodeVerifier() = delete;

    // The build's own trust settings.
    static Trust productTrust();
    // Throws AppException (its message for the user) when the file is not accepted.
    static QCoro::Task<void> verify(QString file, Trust trust);

    // The tool's program name or path ("osslsigncode"); tests point it elsewhere to see a missing tool.
    static void setTool(QString program);
    static QString tool();
    static constexpr std::chrono::seconds kToolTimeout{120};
};

} // namespace velantis
