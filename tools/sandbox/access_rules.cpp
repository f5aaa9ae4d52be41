#include "tools/sandbox/access_rules.h"

#include <QSet>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/typed_value_codec.h"

namespace velantis::sandbox {

namespace {

const QStringList kSharedCollections{"config", "notifications", "vouchers"};
// One document per bank transfer that has paid a plan, so that a transfer pays at most once: made
// by the purchase that credits the plan, read only by its buyer (it tells who bought what).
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

// An integer, or a real without a fraction (another writer may store 3 as 3.0), as the rules'
// numbers compare; none for a fraction or anything else.
std::optional<qint64> wholeField(const StoredDocument& document, const QString& name)
{
    const QJsonObject value = document.fields.value(name).toObject();
    if (value.contains(QLatin1String("integerValue")))
        return TypedValueCodec::integerFromWire(value.value(QLatin1String("integerValue")));
    const std::optional<double> real =
        TypedValueCodec::doubleFromWire(value.value(QLatin1String("doubleValue")));
    // Beyond 2^53 a double no longer tells neighbouring integers apart.
    constexpr double kExact = 9007199254740992.0;
    if (!real || !std::isfinite(*real) || std::trunc(*real) != *real || std::abs(*real) > kExact)
        return std::nullopt;
    return qint64(*real);
}

std::optional<QString> textField(const StoredDocument* document, const QString& name)
{
    if (!document)
        return std::nullopt;
    const QJsonValue value = document->fields.value(name).toObject().value("stringValue");
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

bool absentOrNull(const StoredDocument& document, const QString& name)
{
    return !document.fields.contains(name) || document.fields.value(name).toObject().contains("nullValue");
}

// A redemption counts one use: usedCount becomes the stored count (none yet: 0) plus one, written as
// an integer, and only while a use is left (maxUses absent or null, 0 or less for unlimited, or above
// the stored count). The stored counts are whole numbers (3.0 counts as 3).
bool countsOneUse(const StoredDocument& before, const StoredDocument& after)
{
    const QString field = QStringLiteral("usedCount");
    const std::optional<qint64> stored =
        before.fields.contains(field) ? wholeField(before, field) : std::optional<qint64>(0);
    const std::optional<qint64> written = integerField(after, field);
    if (!stored || !written || *stored == std::numeric_limits<qint64>::max() || *written != *stored + 1)
        return false;
    const QString limit = QStringLiteral("maxUses");
    if (absentOrNull(before, limit))
        return true;
    const std::optional<qint64> maxUses = wholeField(before, limit);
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

QString accountPath(const QString& uid)
{
    return QStringLiteral("users/") + uid;
}

// bank_transactions/{id}: created by its buyer together with the purchase that sets the plan.
bool createsTransferMarker(const Principal& who, const QString& path, const CommitView& view)
{
    const StoredDocument* marker = view.getAfter(path);
    if (!createsOnly(view.get(path), marker) || textField(marker, QStringLiteral("uid")) != who.uid)
        return false;
    const std::optional<QString> plan = textField(marker, QStringLiteral("plan"));
    const QString account = accountPath(who.uid);
    const StoredDocument* before = view.get(account);
    const StoredDocument* after = view.getAfter(account);
    // The hosted rules see documents, not a commit's list of writes: "written together" is "changed
    // by the commit".
    const bool accountChanged = after && (!before || before->fields != after->fields);
    return plan && accountChanged && textField(after, QStringLiteral("membershipPlan")) == plan;
}

} // namespace

bool AccessRules::mayRead(const Principal& who, const QString& documentPath, const StoredDocument* stored)
{
    if (who.admin || ownSubtree(who, documentPath))
        return true;
    const QStringList segments = documentPath.split(QLatin1Char('/'));
    if (who.uid.isEmpty() || segments.size() != 2)
        return false;
    if (segments[0] == kTransferMarkers)
        return !stored || textField(stored, QStringLiteral("uid")) == who.uid;
    return kSharedCollections.contains(segments[0]);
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

bool AccessRules::mayWrite(const Principal& who, const QString& documentPath, const CommitView& view)
{
    if (who.admin)
        return true;
    const StoredDocument* before = view.get(documentPath);
    const StoredDocument* after = view.getAfter(documentPath);
    const QStringList segments = documentPath.split(QLatin1Char('/'));
    if (ownSubtree(who, documentPath)) {
        if (isVoucherMarker(segments))
            return createsOnly(before, after);
        if (documentPath != accountPath(who.uid))
            return true;
        const StoredDocument none;
        return !changedFields(before ? *before : none, after ? *after : none)
                    .contains(QStringLiteral("locked"));
    }
    if (who.uid.isEmpty() || segments.size() != 2)
        return false;
    if (segments[0] == kTransferMarkers)
        return createsTransferMarker(who, documentPath, view);
    if (segments[0] != QLatin1String("vouchers") || !before || !after)
        return false;
    const QSet<QString> changed = changedFields(*before, *after);
    if (changed.isEmpty())
        return true;
    // A use is counted by the redemption that marks it for the user, in the same commit.
    const QString marker = accountPath(who.uid) + QStringLiteral("/used_vouchers/") + segments[1];
    return changed == QSet<QString>{QStringLiteral("usedCount")} && countsOneUse(*before, *after) &&
           !view.exists(marker) && view.existsAfter(marker);
}

} // namespace velantis::sandbox
