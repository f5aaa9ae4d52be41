#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velantis {

// One adjustable setting of a photo tool. `defaultValue` is a text for presets, a double for a
// slider and a bool for a toggle; `options` are for presets only, `min` and `max` for sliders only.
struct ToolControl {
    enum class Type { Presets, Slider, Toggle };

    Type type;
    QString key;
    QString label;
    QStringList options;
    double min = 0;
    double max = 0;
    QVariant defaultValue;
};

// One photo tool of the workspace's catalogue. `icon` is a glyph of the Material icon font; `badge`
// is "HOT", "NEW" or empty; `promptHint` is empty on most tools.
struct PtsTool {
    QString id;
    QString name;
    QString desc;
    char16_t icon;
    QString category;
    QString badge;
    QRgb gradientFirst;
    QRgb gradientSecond;
    bool needsImage;
    bool needsPrompt;
    QString promptHint;
    QList<ToolControl> controls;

    // The brush tool: the one whose strokes mark the area to change.
    bool isBrushTool() const { return id == QLatin1String("inpaint"); }
};

// One category tab of the catalogue; "all" holds every tool.
struct PtsCategory {
    QString id;
    QString label;
    char16_t icon;
};

// The ten tools in grid order, and the five category tabs in tab order. Both are built once and never
// change; the workspace keeps a reference to its tool for as long as it lives.
const QList<PtsTool>& ptsTools();
const QList<PtsCategory>& ptsCategories();
// The tool of `id`, or null.
const PtsTool* findPtsTool(const QString& id);

} // namespace velantis
