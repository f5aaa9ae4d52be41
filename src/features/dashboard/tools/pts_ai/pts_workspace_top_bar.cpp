/*
 * Builds the workspace bar's row of widgets once and routes each button's click to its
 * PtsAiWorkspaceState. sync() has to be called whenever that state changes, because the bar reads
 * the state only there and the constructor does not call it.
 */
#include "features/dashboard/tools/pts_ai/pts_workspace_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_bar_button.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_glyph_tile.h"
#include "ui/glyphs.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

} // namespace

PtsWorkspaceTopBar::PtsWorkspaceTopBar(PtsAiWorkspaceState& state, QWidget* parent)
    : QFrame(parent), state_(state)
{
    setObjectName(QStringLiteral("ptsTopBar"));
    setFixedHeight(52);
    const PtsTool& tool = state.tool();
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the border line that paintEvent() draws along
    // the last row.
    row->setContentsMargins(12, 0, 16, 1);
    row->setSpacing(8);

    back_ = new PtsBarButton(Glyph::kArrowBack, QString(), PtsBarButton::Look::Plain, this);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setToolTip(QStringLiteral("Quay lại"));
    row->addWidget(back_);
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 24);
    divider->setStyleSheet(QStringLiteral("background: #E8E4DD;"));
    row->addSpacing(4);
    row->addWidget(divider);
    row->addSpacing(4);
    row->addWidget(new PtsGlyphTile(tool.icon, QColor(tool.gradientFirst), QColor(tool.gradientSecond), 30,
                                    16, 8, this));
    auto* name = new QLabel(tool.name, this);
    name->setObjectName(QStringLiteral("toolName"));
    TextStyles::apply(name, 15, QFont::DemiBold, QColor(AppTheme::kText));
    row->addWidget(name);
    row->addStretch(1);

    compare_ = new PtsBarButton(Glyph::kCompare, QStringLiteral("So sánh"), PtsBarButton::Look::Toggle, this);
    compare_->setObjectName(QStringLiteral("compareButton"));
    upload_ =
        new PtsBarButton(Glyph::kFileUpload, QStringLiteral("Tải ảnh"), PtsBarButton::Look::Plain, this);
    upload_->setObjectName(QStringLiteral("uploadButton"));
    redo_ = new PtsBarButton(Glyph::kRefresh, QStringLiteral("Làm lại"), PtsBarButton::Look::Plain, this);
    redo_->setObjectName(QStringLiteral("redoButton"));
    download_ =
        new PtsBarButton(Glyph::kDownload, QStringLiteral("Tải xuống"), PtsBarButton::Look::Accent, this);
    download_->setObjectName(QStringLiteral("downloadButton"));
    for (PtsBarButton* button : {compare_, upload_, redo_, download_})
        row->addWidget(button);

    connect(back_, &QAbstractButton::clicked, this, [this] {
        // Back reaches the parent only if it is a PtsAiWorkspace with onBack set; under any other
        // parent the click does nothing.
        auto* page = qobject_cast<PtsAiWorkspace*>(parentWidget());
        if (page && page->onBack)
            page->onBack();
    });
    connect(compare_, &QAbstractButton::clicked, this, [this] { state_.toggleCompare(); });
    connect(upload_, &QAbstractButton::clicked, this, [this] { state_.pickImage(); });
    connect(redo_, &QAbstractButton::clicked, this, [this] { state_.redo(); });
    connect(download_, &QAbstractButton::clicked, this, [this] { state_.download(); });
}

void PtsWorkspaceTopBar::sync()
{
    // Compare, redo and download act on a result, so all three follow whether resultBytes holds
    // one.
    const bool result = state_.resultBytes.has_value();
    compare_->setVisible(result);
    // The checked state is taken from compareMode, so it matches the state even when the mode
    // changes elsewhere.
    compare_->setChecked(state_.compareMode);
    upload_->setVisible(state_.tool().needsImage);
    // While processing, the upload button stays visible but is made inactive.
    upload_->setActive(!state_.processing);
    redo_->setVisible(result);
    download_->setVisible(result);
}

void PtsWorkspaceTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The frame is painted by hand: a white fill and a 1-pixel line in the border colour along the
    // bottom.
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(AppTheme::kBorder));
}

} // namespace velantis
