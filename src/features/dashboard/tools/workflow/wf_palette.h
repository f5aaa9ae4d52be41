#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/workflow/wf_blueprint.h"

class QVBoxLayout;

namespace velantis {

class WorkflowBuilderScreenState;

// The card of a node type: icon tile, name and, when the type has a price above 0, "N" + "xu".
// Dragging, it is drawn tinted with a coloured border and shadow.
class WfMiniCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 168;
    static constexpr int kHeight = 40;

    WfMiniCard(const WfBlueprint& blueprint, bool dragging, QWidget* parent = nullptr);
    const WfBlueprint& blueprint() const { return blueprint_; }
    // The price shown ("" when none).
    QString priceText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WfBlueprint blueprint_;
    bool dragging_;
};

// A palette entry: the node type's card, which a primary drag carries over the screen. While it is
// carried the entry stays at 30 % and a copy follows the pointer, keeping the grabbed point under it;
// released over the canvas it adds a node where the copy's top-left corner lies. All inside the window
// (no platform drag and drop, which blocks in its own event loop).
class WfPaletteEntry final : public QWidget {
    Q_OBJECT
public:
    // The card lies this far below the entry's top, leaving a gap between entries.
    static constexpr int kCardTop = 3;

    WfPaletteEntry(const WfBlueprint& blueprint, WorkflowBuilderScreenState& state,
                   QWidget* parent = nullptr);
    const WfBlueprint& blueprint() const { return card_->blueprint(); }
    bool isDragging() const { return copy_ != nullptr; }
    double shownOpacity() const { return copy_ ? 0.3 : 1.0; }
    WfMiniCard* copy() const { return copy_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WorkflowBuilderScreenState& state_;
    WfMiniCard* card_;
    QPointer<WfMiniCard> copy_;
    QPoint grab_;
    bool pressed_ = false;
};

// The node library left of the canvas: one section per category, at most one open.
class WfPalette final : public QWidget {
    Q_OBJECT
public:
    WfPalette(WorkflowBuilderScreenState& state, QWidget* parent);
    void sync();
    QList<WfPaletteEntry*> visibleEntries() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Section {
        WfCat category;
        QWidget* header;
        QList<WfPaletteEntry*> entries;
    };

    WorkflowBuilderScreenState& state_;
    QList<Section> sections_;
};

} // namespace velantis
