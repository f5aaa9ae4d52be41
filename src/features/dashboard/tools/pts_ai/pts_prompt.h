#pragma once

#include <QString>
#include <QVariantMap>

namespace velantis {

struct PtsTool;

// The instruction text a photo tool sends with its photo, built from the tool's control values
// (key → option text, real number or bool) and the user's description. Pure functions.
class PtsPrompt final {
public:
    PtsPrompt() = delete;

    // Every control of `tool` at the catalogue's starting value: presets at their `default` option,
    // sliders as reals, toggles as bools.
    static QVariantMap initialControls(const PtsTool& tool);

    // The instruction for `toolId`; the description is trimmed first. A missing control reads as its
    // type's empty value. An id without a template sends the description alone.
    static QString build(const QString& toolId, const QVariantMap& ctrl, const QString& description);

    // A slider value rounded to the nearest integer, halves away from zero.
    static QString rounded(double value);
    // The same with "+" before a rounded value above 0.
    static QString signedRounded(double value);
};

} // namespace velantis
