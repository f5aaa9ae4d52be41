#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace velantis {

class AppButton;
class UploadTile;

// Pieces the one-click tools' panels build alike, in the dashboard's look. Each is made as a child of
// `parent`.
class ToolPanelParts final {
public:
    ToolPanelParts() = delete;

    static constexpr QRgb kStatusRed = 0xFFE53935;
    static constexpr QRgb kResultGreen = 0xFF4CAF50;

    // The heading row (icon and title, then `trailing` when given) over its subtitle line.
    static QWidget* heading(char16_t glyph, const QString& title, const QString& subtitle, QWidget* parent,
                            QWidget* trailing = nullptr);
    // Lays `panel` out as the one-click tools share it: `heading` over the scrolling `form` and
    // `result`, side by side with equal widths, or one over the other where the panel is too narrow.
    static void layOutFormAndResult(QWidget* panel, QWidget* heading, QWidget* form, QWidget* result);
    // A small bold label over a group of controls.
    static QLabel* sectionLabel(const QString& text, QWidget* parent);

    // A centred, wrapping status line.
    static QLabel* statusLine(QWidget* parent);
    // Shows `text` (hidden when empty), red when it contains one of `redWords`, else in the accent colour.
    // A new text is scrolled into view.
    static void showStatus(QLabel* line, const QString& text, const QStringList& redWords);

    // Shows `bytes` on `tile`, decoded again only when they changed; none shows the empty tile.
    static void showPicture(UploadTile* tile, const std::optional<QByteArray>& bytes);

    // A full-width primary button with `glyph` before its label.
    static AppButton* runButton(const QString& label, char16_t glyph, QWidget* parent);
    // Ends a form's column: `run` (named "runButton") after a little space, `status` under it (named
    // "statusLine"), and the stretch below them.
    static void endForm(QVBoxLayout* layout, AppButton* run, QLabel* status);
    // Busy: `busyLabel` with a turning progress circle in place of the glyph, and the button disabled.
    static void showRunning(AppButton* button, bool busy, bool enabled, const QString& label, char16_t glyph,
                            const QString& busyLabel);
};

} // namespace velantis
