#pragma once

#include <QList>
#include <QString>

namespace velantis {

class WfNode;

// The settings of each node type that a user picks from a list: key, the values offered with their
// labels, and the value execution uses while the key is absent. Node execution and the property panel
// both read this one table, so a default or an option cannot differ between them.
class WfNodeConfig final {
public:
    struct Option {
        QString value;
        QString label;
    };

    struct Choice {
        QString nodeType;
        QString key;
        QList<Option> options;
        // What execution takes while the key is absent.
        QString fallback;
    };

    WfNodeConfig() = delete;

    static const QList<Choice>& choices();
    // The entry for a node type's key, or nullptr.
    static const Choice* choice(const QString& nodeType, const QString& key);
    // The node's value for a choice key: its config text when set (not null), else the fallback.
    static QString valueOf(const WfNode& node, const QString& key);

    // What a list of the property panel shows for the node: the entry of the stored value, else the
    // first entry (the key absent, or a value that is not offered, which is kept as stored).
    static int shownIndex(const WfNode& node, const Choice& choice);
    // A list shown for a node whose key is absent (or null) stores its first value there, so the node
    // runs with what the list showed. True when it wrote.
    static bool fillAbsent(WfNode& node, const Choice& choice);
};

} // namespace velantis
