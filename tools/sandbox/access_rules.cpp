#include "tools/sandbox/access_rules.h"

#include <QSet>
#include <QStringList>

#include <limits>
#include <optional>

#include "platform/typed_value_codec.h"

namespace velantis::sandbox {

namespace {

const QStringList kSharedCollections{"config", "notifications", "vouchers"};

bool ownSubtree(const Principal& who, const QString& path)
{
    const QString own = QStringLiteral("users/") + who.uid;
    return !who.uid.isEmpty() && (path == own || path.startsWith(own + QLatin1Char('/')));
}

// Top-level fields whose value differs between the two documents.
QSet<QString> changedFields(const StoredDocument& before, const StoredDocument& after)
{
    QSet<QString> changed;
    for (auto it = before.fields.begin(); it != before.fields.end(); ++it) {
        if (after.fields.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    for (auto it = after.fields.begin(); it != after.fields.end(); ++it) {
        if (!before.fields.contains(it.key()))
            changed.insert(it.key());
    }
    return changed;
}

std::optional<qint64> integerField(const StoredDocument& document, const QString& name)
{
    return TypedValueCodec::integerFromWire(document.fields.value(name).toObject().value("integerValue"));
}

// A redemption counts one use: usedCount becomes the stored count (none yet: 0) plus one.
bool countsOneUse(const StoredDocument& before, const StoredDocument& after)
{
    const QString field = QStringLiteral("usedCount");
    const std::optional<qint64> stored =
        before.fields.contains(field) ? integerField(before, field) : std::optional<qint64>(0);
    const std::optional<qint64> written = integerField(after, field);
    return stored && written && *stored < std::numeric_limits<qint64>::max() && *written == *stored + 1;
}

} // namespace

bool AccessRules::mayRead(const Principal& who, const QString& documentPath)
{
    if (who.admin || ownSubtree(who, documentPath))
        return true;
    const QStringList segments = documentPath.split(QLatin1Char('/'));
    return !who.uid.isEmpty() && segments.size() == 2 && kSharedCollections.contains(segments[0]);
}

bool AccessRules::mayList(const Principal& who, const QString& collectionPath)
{
    if (who.admin || ownSubtree(who, collectionPath))
        return true;
    return !who.uid.isEmpty() && kSharedCollections.contains(collectionPath);
}

bool AccessRules::mayQueryGroup(const Principal& who, const QString& parentPath)
{
    return who.admin || ownSubtree(who, parentPath);
}

bool AccessRules::mayWrite(const Principal& who, const QString& documentPath, const StoredDocument* before,
                           const StoredDocument* after)
{
    if (who.admin)
        return true;
    if (ownSubtree(who, documentPath)) {
        if (documentPath != QStringLiteral("users/") + who.uid)
            return true;
        const StoredDocument none;
        return !changedFields(before ? *before : none, after ? *after : none)
                    .contains(QStringLiteral("locked"));
    }
    const QStringList segments = documentPath.split(QLatin1Char('/'));
    if (who.uid.isEmpty() || segments.size() != 2 || segments[0] != QLatin1String("vouchers") || !before ||
        !after)
        return false;
    const QSet<QString> changed = changedFields(*before, *after);
    if (changed.isEmpty())
        return true;
    return changed == QSet<QString>{QStringLiteral("usedCount")} && countsOneUse(*before, *after);
}

} // namespace velantis::sandbox
