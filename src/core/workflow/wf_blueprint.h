#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "core/workflow/wf_cat.h"

namespace velantis {

// A node type. Only the entries of catalogue() exist; they never change, so a node may keep a copy.
struct WfBlueprint {
    QString id;
    QString name;
    QString description;
    // Material icon name.
    QString icon;
    QColor color;
    WfCat category = WfCat::input;

    // The 19 node types in palette order, which is also the order lookups search.
    static const QList<WfBlueprint>& catalogue();
    // The first catalogue entry with that id, or nullptr: a saved node of an unknown type is skipped.
    static const WfBlueprint* byId(const QString& id);
};

} // namespace velantis
