#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "platform/authenticode_verifier.h"

namespace velantis::test {

// Throw-away code-signing material made at test time with openssl and osslsigncode: a CA, the
// publisher's leaf certificate it issued, a second leaf from the same CA, and a tiny PE32+ executable
// (written here, no compiler needed) signed with either leaf. Made once per test process; when a tool
// is missing, available() is false and missing() says which (tests skip with it).
class CodeSigningKit final {
public:
    static const CodeSigningKit& shared();

    bool available() const { return missing_.isEmpty(); }
    const QString& missing() const { return missing_; }

    // The CA and the pinned publisher leaf, as the build settings would give them.
    AuthenticodeVerifier::Trust trust() const { return {caPem_, leafSha256_}; }
    const QString& otherLeafSha256() const { return otherLeafSha256_; }

    // A minimal, valid PE32+ image (one section holding `ret`), unsigned.
    static QByteArray tinyPe();
    const QByteArray& signedByPublisher() const { return signedByPublisher_; }
    const QByteArray& signedByOtherLeaf() const { return signedByOther_; }

private:
    CodeSigningKit();
    bool run(const QString& program, const QStringList& arguments);
    QString makeLeaf(const QString& name, const QString& subject);
    QByteArray sign(const QString& leaf, const QString& name);

    QTemporaryDir dir_;
    QString missing_;
    QByteArray caPem_;
    QString leafSha256_;
    QString otherLeafSha256_;
    QByteArray signedByPublisher_;
    QByteArray signedByOther_;
};

} // namespace velantis::test
