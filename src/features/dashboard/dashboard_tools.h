#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace velantis {

class DashboardScreenState;

// One row of the dashboard's tool table: the tab, the tool's title and what makes its content. A
// content is made each time its tab is entered and shows the fields its tool keeps.
struct DashboardToolEntry {
    int tab;
    QString title;
    char16_t icon;
    QWidget* (*make)(DashboardScreenState& state);
};

class DashboardTools final {
public:
    DashboardTools() = delete;

    static const QList<DashboardToolEntry>& all();
    // The entry of `tab`; the credit store's for 4 and for every value without a tool.
    static const DashboardToolEntry& forTab(int tab);
};

} // namespace velantis
