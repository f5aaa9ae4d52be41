/*
 * Places ready-made PlanCards in a grid of kColumns equally stretched columns and paints a
 * SoftShadow behind each highlighted card. The constructor reparents each card and records one
 * glow slot per card, null for plain cards, so glows_ stays index-aligned with cards_. It then
 * pads the grid with invisible fillers. paintEvent draws every non-null glow around its card's
 * current geometry, and the child cards paint over it afterwards.
 */
#include "features/credits/plan_grid.h"

#include <QGridLayout>
#include <QPainter>

#include "features/credits/plan_card.h"
#include "ui/soft_shadow.h"

namespace velantis {

PlanGrid::PlanGrid(QList<PlanCard*> cards, QWidget* parent) : QWidget(parent), cards_(std::move(cards))
{
    setObjectName(QStringLiteral("planGrid"));
    auto* grid = new QGridLayout(this);
    // Room for the glow around the outer cards.
    grid->setContentsMargins(kGlow, kGlow, kGlow, kGlow);
    grid->setHorizontalSpacing(kGap);
    // Rows are 8 pixels further apart than columns.
    grid->setVerticalSpacing(kGap + 8);
    for (int column = 0; column < kColumns; ++column)
        grid->setColumnStretch(column, 1);
    for (int i = 0; i < cards_.size(); ++i) {
        PlanCard* card = cards_[i];
        card->setParent(this);
        // Example: the fourth card (i = 3) goes to row 1, column 0.
        grid->addWidget(card, i / kColumns, i % kColumns);
        QColor glow = card->accent();
        glow.setAlphaF(0.35);
        // Each card gets exactly one entry here, so paintEvent can index glows_ with the same i as
        // cards_.
        glows_.push_back(card->isHighlighted()
                             ? std::make_unique<SoftShadow>(PlanCard::kRadius, kGlow, glow, QPointF(0, 0))
                             : nullptr);
    }
    // Empty cells keep a short last row's cards at a third of the width.
    for (int i = int(cards_.size()); i % kColumns != 0 || i < kColumns; ++i) {
        // Example: 4 cards add fillers at cells 4 and 5, completing row 1. 2 cards add one filler
        // at cell 2, and 0 cards add three, because the loop also runs while i < kColumns.
        auto* filler = new QWidget(this);
        filler->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        grid->addWidget(filler, i / kColumns, i % kColumns);
    }
}

// Defined here, where SoftShadow is a complete type, which the unique_ptr elements need in order
// to be destroyed.
PlanGrid::~PlanGrid() = default;

void PlanGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < cards_.size(); ++i) {
        if (glows_[i])
            glows_[i]->paint(painter, QRectF(cards_[i]->geometry()));
    }
}

} // namespace velantis
