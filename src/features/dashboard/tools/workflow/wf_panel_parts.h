#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace velantis {

// Pieces the workflow's property panel builds alike, in its look: headings, labels, boxes of text,
// icons and its small buttons. Each is made as a child of `parent`. Icons are names of the workflow's
// icon table (WfIcons).
class WfPanelParts final {
public:
    WfPanelParts() = delete;

    static constexpr QRgb kGoldLight = 0xFFE8C97A;
    static constexpr QRgb kGrey = 0xFF7A7A7A;
    static constexpr QRgb kTileFill = 0xFFF7F5F1;
    static constexpr QRgb kGreen = 0xFF2E7D32;
    static constexpr QRgb kRed = 0xFFC62828;

    // A section heading: a short gold bar, then the text small, bold and grey.
    static QWidget* sectionTitle(const QString& text, QWidget* parent);
    // A small grey label over a control.
    static QLabel* label(const QString& text, QWidget* parent);
    // Wrapped text in a light rounded box.
    static QLabel* infoBox(const QString& text, QWidget* parent);
    // An icon painted in a square of `size`.
    static QWidget* icon(const QString& name, const QColor& color, int size, QWidget* parent);
    // A flat icon that acts as a button.
    static QAbstractButton* iconButton(const QString& name, const QColor& color, int size, QWidget* parent);
    // The purple "AI Mở Rộng" button with its sparkle, across the width it is given.
    static QAbstractButton* expandButton(QWidget* parent);
    // A check box (gold while ticked) before `text`; a click toggles it.
    static QAbstractButton* checkRow(const QString& text, QWidget* parent);
};

} // namespace velantis
