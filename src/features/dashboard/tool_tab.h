#pragma once

#include <QList>
#include <QString>

namespace velantis {

// The dashboard's content index, kept in DashboardScreenState::selectedTab. Any value without a tool
// (4, and everything outside 0..12) shows the credit store.
namespace ToolTab {
constexpr int createVideo = 0;
constexpr int videoHistory = 1;
constexpr int photoLibrary = 2;
constexpr int settings = 3;
constexpr int credits = 4;
constexpr int aiImages = 5;
constexpr int multiAngle = 6;
constexpr int banner = 7;
constexpr int food = 8;
constexpr int dance = 9;
constexpr int extractClothing = 10;
constexpr int ptsAi = 11;
constexpr int workflow = 12;
} // namespace ToolTab

// One row of the built-in tool table: the tool id the remote tool list names, its tab, its glyph in
// the Material icon font and its sidebar label.
struct ToolNavEntry {
    QString id;
    int tab;
    char16_t icon;
    QString label;

    // The eleven tools in the order of the list shown before a remote one arrives.
    static const QList<ToolNavEntry>& all();
    // The entry of `id`, or null for an id that is no tool.
    static const ToolNavEntry* find(const QString& id);
    // The settings item, always last in the sidebar and not in all().
    static const ToolNavEntry& settings();
};

} // namespace velantis
