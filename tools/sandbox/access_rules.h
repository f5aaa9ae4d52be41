#pragma once

#include <QString>

#include "tools/sandbox/document_store.h"

namespace velantis::sandbox {

// Who is asking: the admin ("Bearer owner", as the official emulators accept) or a signed-in user.
struct Principal {
    bool admin = false;
    QString uid;
};

// The database's security rules, as the application's back end would deploy them:
//   users/{uid} and everything below it: read and write by that user only, except that the user
//     cannot change the account's `locked` flag (only the operator sets it), and that a voucher
//     marker users/{uid}/used_vouchers/{id} may be created but never changed or deleted;
//   config/{id}, notifications/{id}, vouchers/{id}: read (get, list, query) by every signed-in user;
//   vouchers/{id}: an existing voucher may be updated when nothing changes but its integer
//     `usedCount`, and that only to the stored count plus one (a missing count counts 0), while a
//     use is left: `maxUses` absent, 0 or less (unlimited) or above the stored count;
//   bank_transactions/{id}: every signed-in user may get and create one; nobody changes or
//     deletes it;
//   everything else: no access. The admin may do anything.
class AccessRules final {
public:
    static bool mayRead(const Principal& who, const QString& documentPath);
    // list and runQuery over the direct children of a collection.
    static bool mayList(const Principal& who, const QString& collectionPath);
    // A collection-group query below parentPath ("" = root).
    static bool mayQueryGroup(const Principal& who, const QString& parentPath);
    // before/after: the document around the write (null: absent).
    static bool mayWrite(const Principal& who, const QString& documentPath, const StoredDocument* before,
                         const StoredDocument* after);
};

} // namespace velantis::sandbox
