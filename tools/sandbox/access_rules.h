#pragma once

#include <QString>

#include "tools/sandbox/document_store.h"

namespace velantis::sandbox {

// Who is asking: the admin ("Bearer owner", as the official emulators accept) or a signed-in user.
struct Principal {
    bool admin = false;
    QString uid;
};

// The database's security rules, as the application's back end would deploy them. A write is judged
// with the whole commit in view: each document the commit writes, as it was before the commit (get)
// and as it will be after it (getAfter), and any other document likewise.
//   users/{uid} and everything below it: read and write by that user only, except that the user
//     cannot change the account's `locked` flag (only the operator sets it), and that a voucher
//     marker users/{uid}/used_vouchers/{id} may be created but never changed or deleted;
//   config/{id}, notifications/{id}, vouchers/{id}: read (get, list, query) by every signed-in user;
//   vouchers/{id}: an existing voucher may be updated when nothing changes but its integer
//     `usedCount`, and that only to the stored count plus one (a missing count counts 0), while a
//     use is left (`maxUses` absent, 0 or less (unlimited) or above the stored count), and only when
//     the writer's marker users/{uid}/used_vouchers/{id} is absent before the commit and present
//     after it;
//   bank_transactions/{id}: created only, never changed or deleted, by the user its text `uid`
//     names, in a commit that changes users/{uid} and leaves its text `membershipPlan` equal to the
//     marker's text `plan`; read (get only) by that user alone, while a missing one may be asked for
//     by every signed-in user (it answers "not found");
//   everything else: no access. The admin may do anything.
class AccessRules final {
public:
    // `stored`: the document as stored (null: absent).
    static bool mayRead(const Principal& who, const QString& documentPath, const StoredDocument* stored);
    // list and runQuery over the direct children of a collection.
    static bool mayList(const Principal& who, const QString& collectionPath);
    // A collection-group query below parentPath ("" = root).
    static bool mayQueryGroup(const Principal& who, const QString& parentPath);
    // Whether the commit in `view` may write documentPath.
    static bool mayWrite(const Principal& who, const QString& documentPath, const CommitView& view);
};

} // namespace velantis::sandbox
