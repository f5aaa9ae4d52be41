#include "tools/sandbox/access_rules.h"

#include <QSet>
#include <QStringList>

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
    return changed.isEmpty() || changed == QSet<QString>{QStringLiteral("usedCount")};
}

} // namespace velantis::sandbox
