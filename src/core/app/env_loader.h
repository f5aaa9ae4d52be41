#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

namespace velantis {

// The deployment configuration, read once at start-up from the assets folder: ".env" (plain text)
// or, when that is missing, ".env.enc" (AES-256-CBC with a pass phrase that is a build setting).
// It knows no key names: every reader applies its own default when a key is absent, and an empty
// value counts as present. A missing or unreadable asset is not an error: the map stays empty.
// Only main() calls load(), before anything reads configuration; values are not changed afterwards.
// UI thread only. Values are never printed.
class EnvLoader final {
public:
    static EnvLoader& instance();

    // Never fails; prints which asset was used (or that none was) to the debug console.
    QCoro::Task<void> load();

    std::optional<QString> operator[](const QString& key) const;
    const QMap<QString, QString>& values() const { return values_; }

    // Adds the keys of one ".env"-format text; a key that occurs again replaces the earlier value.
    void parseEnv(const QString& text);

    // Clears every value and restores the built-in pass phrase.
    void resetForTest();
    void setPassphraseForTest(QByteArray passphrase);

private:
    EnvLoader();

    // The plaintext of ".env.enc", or none when it is missing, malformed or does not decrypt.
    std::optional<QString> decryptAsset(const QByteArray& asset) const;

    QMap<QString, QString> values_;
    QByteArray passphrase_;
};

} // namespace velantis
