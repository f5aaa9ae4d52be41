/*
 * Shows the selected node's header and sections in a fixed-width side panel. sync() resolves the
 * screen's selected uid to a node through the graph and rebuilds the content only when that node
 * differs by pointer from the one shown; otherwise it only asks the configuration view, the
 * preview and the connections section to sync themselves. rebuild() schedules the old content for
 * deletion and builds a header band over a scroll area holding the three sections, all under
 * content_. The header's close icon clears the selection through the screen state, and syncing_
 * keeps sync from nesting.
 */
#include "features/dashboard/tools/workflow/wf_property_panel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_node_config_view.h"
#include "features/dashboard/tools/workflow/wf_node_connections.h"
#include "features/dashboard/tools/workflow/wf_node_preview.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "ui/colors.h"
#include "ui/elided_label.h"
#include "ui/page_scroll_area.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

// Margins of the body's sections and the header's left inset.
constexpr int kPadding = 14;

// The header's band, tinted with the node's colour, over a divider.
class HeaderBand final : public QWidget {
public:
    HeaderBand(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The tint is drawn over a white fill, and the last row becomes a one-pixel divider in the
        // border colour.
        painter.fillRect(rect(), Colors::tint(color_, 0.04));
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(AppTheme::kBorder));
    }

private:
    QColor color_;
};

// The type's icon in its colour on a 32 × 32 tile.
class TypeTile final : public QWidget {
public:
    TypeTile(const QString& icon, const QColor& color, QWidget* parent)
        : QWidget(parent), icon_(icon), color_(color)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::tint(color_, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // The 18-pixel icon is inset 7 on each side of the 32-pixel tile: 7 + 18 + 7 = 32.
        WfIcons::paint(painter, icon_, QRectF(7, 7, 18, 18), color_);
    }

private:
    QString icon_;
    QColor color_;
};

} // namespace

WfPropertyPanel::WfPropertyPanel(WorkflowBuilderScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("wfPropertyPanel"));
    setFixedWidth(kWidth);
    // The one-pixel left margin leaves uncovered the border line paintEvent draws on the panel's
    // left edge.
    layout_->setContentsMargins(1, 0, 0, 0);
    layout_->setSpacing(0);
}

WfPropertyPanel::~WfPropertyPanel() = default;

void WfPropertyPanel::sync()
{
    // A call that arrives while the sections are syncing returns at once, so sync never runs
    // nested.
    if (syncing_)
        return;
    // No selected uid yields a null node, which empties the panel.
    const std::shared_ptr<WfNode> selected =
        state_.selectedUid ? state_.graph().node(*state_.selectedUid) : std::shared_ptr<WfNode>();
    syncing_ = true;
    // Compared by pointer: the same uid holding a new node object, as after the graph is replaced,
    // still rebuilds.
    if (selected != node_)
        rebuild(selected);
    bool wrote = false;
    if (node_) {
        // Only the configuration view reports whether it wrote into the node.
        wrote = config_->sync();
        preview_->sync();
        connections_->sync();
    }
    // The guard is cleared before notifyNodeChanged, so a sync that the notification sets off runs
    // normally.
    syncing_ = false;
    // Lists that filled an absent key: the cards and the saved graph see it; the unsaved timer does not.
    if (wrote)
        state_.graph().notifyNodeChanged();
}

void WfPropertyPanel::rebuild(std::shared_ptr<WfNode> node)
{
    if (content_) {
        // The close icon or a control of the old node may be what led here: it goes once it is done.
        content_->hide();
        // Deleted later rather than now, since the signal that led here may come from a widget
        // inside it.
        content_->deleteLater();
        // The pointers are cleared at once so the accessors return nullptr and a later sync never
        // touches widgets awaiting deletion.
        content_ = nullptr;
        body_ = nullptr;
        config_ = nullptr;
        preview_ = nullptr;
        connections_ = nullptr;
    }
    node_ = std::move(node);
    // A null node leaves the panel empty.
    if (!node_)
        return;
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("wfPanelContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());

    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("wfPanelBody"));
    auto* sections = new QVBoxLayout(inner);
    sections->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    sections->setSpacing(18);
    config_ = new WfNodeConfigView(node_, state_, inner);
    sections->addWidget(config_);
    preview_ = new WfNodePreview(node_, inner);
    sections->addWidget(preview_);
    // Tapping the preview opens the result dialog for whichever node is shown at that moment.
    connect(preview_, &WfNodePreview::tapped, this, [this] { state_.showResultDialog(node_); });
    connections_ = new WfNodeConnections(node_->uid, state_.graph(), state_.editGate(), inner);
    sections->addWidget(connections_);
    // The stretch keeps the sections packed at the top of the scroll area.
    sections->addStretch(1);
    body_ = new PageScrollArea(inner, content_);
    column->addWidget(body_, 1);
    layout_->addWidget(content_);
    // A layout shows what it takes only on the next turn of the event loop: the node's controls are
    // there at once.
    content_->show();
}

QWidget* WfPropertyPanel::header()
{
    const QColor color = node_->blueprint.color;
    auto* band = new HeaderBand(color, content_);
    band->setObjectName(QStringLiteral("wfPanelHeader"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(kPadding, 12, 8, 12);
    row->setSpacing(10);
    row->addWidget(new TypeTile(node_->blueprint.icon, color, band));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new QLabel(node_->blueprint.name, band);
    name->setObjectName(QStringLiteral("wfPanelName"));
    TextStyles::apply(name, 13, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    texts->addWidget(name);
    auto* description = new ElidedLabel(1, band);
    description->setObjectName(QStringLiteral("wfPanelDescription"));
    TextStyles::apply(description, 10, QFont::Normal, QColor::fromRgba(WfPanelParts::kGrey));
    description->setColor(QColor::fromRgba(WfPanelParts::kGrey));
    description->setText(node_->blueprint.description);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    QAbstractButton* close =
        WfPanelParts::iconButton(QStringLiteral("close"), QColor::fromRgba(WfPanelParts::kGrey), 18, band);
    close->setObjectName(QStringLiteral("wfPanelClose"));
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QAbstractButton::clicked, this,
            [this] { state_.setState([this] { state_.selectedUid.reset(); }); });
    return band;
}

void WfPropertyPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A one-pixel line in the border colour down the left edge separates the panel from the
    // canvas.
    painter.fillRect(QRect(0, 0, 1, height()), QColor::fromRgba(AppTheme::kBorder));
}

} // namespace velantis
