#include "tools/sandbox/access_rules.h"

#include <QSet>
#include <QStringList>

#include <limits>
#include <optional>

#include "platform/typed_value_codec.h"

namespace velantis::sandbox {

namespace {

const QStringList kSharedCollections{"config", "notifications", "vouchers"};
// One document per bank transfer that has paid a plan: any signed-in user may read one and create
// one, nobody may change or delete it, so a transfer pays at most once.
const QString kTransferMarkers = QStringLiteral("bank_transactions");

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

bool absentOrNull(const StoredDocument& document, const QString& name)
{
    return !document.fields.contains(name) || document.fields.value(name).toObject().contains("nullValue");
}

// A redemption counts one use: usedCount becomes the stored count (none yet: 0) plus one, and only
// while a use is left (maxUses absent or null, 0 or less for unlimited, or above the stored count).
bool countsOneUse(const StoredDocument& before, const StoredDocument& after)
{
    const QString field = QStringLiteral("usedCount");
    const std::optional<qint64> stored =
        before.fields.contains(field) ? integerField(before, field) : std::optional<qint64>(0);
    const std::optional<qint64> written = integerField(after, field);
    if (!stored || !written || *stored == std::numeric_limits<qint64>::max() || *written != *stored + 1)
        return false;
    const QString limit = QStringLiteral("maxUses");
    if (absentOrNull(before, limit))
        return true;
    const std::optional<qint64> maxUses = integerField(before, limit);
    return maxUses && (*maxUses <= 0 || *maxUses > *stored);
}

// users/{uid}/used_vouchers/{id}: the user's mark of a redeemed voucher.
bool isVoucherMarker(const QStringList& segments)
{
    return segments.size() == 4 && segments[0] == QLatin1String("users") &&
           segments[2] == QLatin1String("used_vouchers");
}

// Markers are created once and then stay as they are.
bool createsOnly(const StoredDocument* before, const StoredDocument* after)
{
    return !before && after;
}

} // namespace

bool AccessRules::mayRead(const Principal& who, const QString& documentPath)
{
    if (who.admin || ownSubtree(who, documentPath))
        return true;
    const QStringList segments = documentPath.split(QLatin1Char('/'));
    return !who.uid.isEmpty() && segments.size() == 2 &&
           (kSharedCollections.contains(segments[0]) || segments[0] == kTransferMarkers);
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
    const QStringList segments = documentPath.split(QLatin1Char('/'));
    if (ownSubtree(who, documentPath)) {
        if (isVoucherMarker(segments))
            return createsOnly(before, after);
        if (documentPath != QStringLiteral("users/") + who.uid)
            return true;
        const StoredDocument none;
        return !changedFields(before ? *before : none, after ? *after : none)
                    .contains(QStringLiteral("locked"));
    }
    if (who.uid.isEmpty() || segments.size() != 2)
        return false;
    if (segments[0] == kTransferMarkers)
        return createsOnly(before, after);
    if (segments[0] != QLatin1String("vouchers") || !before || !after)
        return false;
    const QSet<QString> changed = changedFields(*before, *after);
    if (changed.isEmpty())
        return true;
    return changed == QSet<QString>{QStringLiteral("usedCount")} && countsOneUse(*before, *after);
}

} // namespace velantis::sandbox
