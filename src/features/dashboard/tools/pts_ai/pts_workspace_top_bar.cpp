#include "features/dashboard/tools/pts_ai/pts_workspace_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_bar_button.h"
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"
#include "features/dashboard/tools/pts_ai/pts_glyph_tile.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

constexpr char16_t kArrowBack = 0xe5c4;
constexpr char16_t kCompare = 0xe3b9;
constexpr char16_t kUpload = 0xe2c6; // file_upload
constexpr char16_t kRefresh = 0xe5d5;
constexpr char16_t kDownload = 0xf090;

} // namespace

PtsWorkspaceTopBar::PtsWorkspaceTopBar(PtsAiWorkspaceState& state, QWidget* parent)
    : QFrame(parent), state_(state)
{
    setObjectName(QStringLiteral("ptsTopBar"));
    setFixedHeight(52);
    const PtsTool& tool = state.tool();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 16, 1);
    row->setSpacing(8);

    back_ = new PtsBarButton(kArrowBack, QString(), PtsBarButton::Look::Plain, this);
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
    TextStyles::apply(name, 15, QFont::DemiBold, QColor(0xFF1A1A1A));
    row->addWidget(name);
    row->addStretch(1);

    compare_ = new PtsBarButton(kCompare, QStringLiteral("So sánh"), PtsBarButton::Look::Toggle, this);
    compare_->setObjectName(QStringLiteral("compareButton"));
    upload_ = new PtsBarButton(kUpload, QStringLiteral("Tải ảnh"), PtsBarButton::Look::Plain, this);
    upload_->setObjectName(QStringLiteral("uploadButton"));
    redo_ = new PtsBarButton(kRefresh, QStringLiteral("Làm lại"), PtsBarButton::Look::Plain, this);
    redo_->setObjectName(QStringLiteral("redoButton"));
    download_ = new PtsBarButton(kDownload, QStringLiteral("Tải xuống"), PtsBarButton::Look::Accent, this);
    download_->setObjectName(QStringLiteral("downloadButton"));
    for (PtsBarButton* button : {compare_, upload_, redo_, download_})
        row->addWidget(button);

    connect(back_, &QAbstractButton::clicked, this, [this] {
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
    const bool result = state_.resultBytes.has_value();
    compare_->setVisible(result);
    compare_->setChecked(state_.compareMode);
    upload_->setVisible(state_.tool().needsImage);
    upload_->setActive(!state_.processing);
    redo_->setVisible(result);
    download_->setVisible(result);
}

void PtsWorkspaceTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0xFFE8E4DD));
}

} // namespace velantis
