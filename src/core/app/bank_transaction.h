#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velantis {

// One entry of the bank-transaction service's list, read leniently, and the rule that decides
// whether it pays a transfer code. The service and its field names vary by bank, so each field is
// looked up under several names. Reading throws AppException when an entry cannot be read (not an
// object, a content that is not text, an amount of an unreadable kind); the caller skips that entry.
// The entry's `id` names the transfer: one without a usable id pays nothing, since a transfer pays
// at most one purchase and is remembered by that id.
class BankTransaction final {
public:
    // The answer's `transactions`, else `data`, else `list` (a null member counts as absent); empty
    // when none is present. Throws AppException when the member found is not a list.
    static QJsonArray listOf(const QJsonObject& answer);
    static BankTransaction read(const QJsonValue& entry);

    // Upper case, every run of white space removed.
    static QString normalise(const QString& text);

    // The transfer has a usable id, its normalised content holds the normalised code and its
    // amount is at least the price.
    bool pays(const QString& transferCode, qint64 price) const;
    // The id can name one document: not empty, not "." or "..", no "/".
    bool hasUsableId() const;

    // The `id` member as text (a whole number in decimal digits); "" when absent or of another kind.
    QString id;
    QString content;
    // Whole amounts stay exact; a real amount ("299000.0") keeps its fraction.
    bool wholeAmount = true;
    qint64 amountWhole = 0;
    double amountReal = 0;
};

} // namespace velantis
