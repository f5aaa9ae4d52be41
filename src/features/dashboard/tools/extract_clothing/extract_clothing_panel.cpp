/*
 * Builds the garment extraction tab and keeps it in step with ExtractClothingTool. A heading sits
 * above a row of the input tile, a fixed middle column (arrow, run button and status) and the
 * result view. Taps on the tile, the run button and the result's save request call the tool's
 * coroutines directly. The panel keeps no state of its own: sync() redraws everything from the
 * tool's fields, once at construction and again after each changed() signal.
 */
#include "features/dashboard/tools/extract_clothing/extract_clothing_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/extract_clothing/extract_clothing_tool.h"
#include "features/dashboard/tools/result_view.h"
#include "features/dashboard/tools/tool_panel_parts.h"
#include "ui/app_button.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {

// The button returns to this label once the tool is no longer extracting.
const QString kRunLabel = QStringLiteral("Tách ngay");
const QString kBusyLabel = QStringLiteral("Đang xử lý...");

} // namespace

ExtractClothingPanel::ExtractClothingPanel(ExtractClothingTool& tool, QWidget* parent)
    : QWidget(parent), tool_(tool),
      input_(new UploadTile(Glyph::kAddPhotoAlternate, QStringLiteral("Chọn ảnh trang phục"), this)),
      run_(ToolPanelParts::runButton(kRunLabel, Glyph::kContentCut, this)),
      status_(ToolPanelParts::statusLine(this)), result_(new ResultView(this))
{
    setObjectName(QStringLiteral("extractClothingPanel"));
    input_->setObjectName(QStringLiteral("extractInputTile"));
    input_->setCaption(QStringLiteral("Nhấn để upload"));
    input_->setFit(UploadTile::Fit::Whole);
    input_->setMinimumSize(200, 200);
    // The tool is the connection's context, so taps stop reaching it once the tool is destroyed.
    connect(input_, &UploadTile::clicked, &tool_, [this] { tool_.pickExtractImage(); });
    run_->setObjectName(QStringLiteral("runButton"));
    connect(run_, &AppButton::clicked, &tool_, [this] { tool_.runExtractClothing(); });
    status_->setObjectName(QStringLiteral("statusLine"));
    result_->setObjectName(QStringLiteral("extractResult"));
    result_->setPlaceholder(Glyph::kCheckroom, QStringLiteral("Kết quả hiển thị ở đây"),
                            QStringLiteral("Chỉ trang phục, không nền"));
    result_->setResultBorder(ToolPanelParts::kResultGreen);
    connect(result_, &ResultView::saveRequested, &tool_, [this] { tool_.saveExtractedToDevice(); });

    // The arrow is a glyph from the icon font, coloured with the theme's primary colour.
    auto* arrow = new QLabel(QString(QChar(Glyph::kArrowForward)), this);
    arrow->setFont(IconFont::font(36));
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppTheme::kPrimary).name()));
    auto* middle = new QWidget(this);
    // The middle column keeps a fixed width; its two stretches centre the arrow, button and status
    // vertically.
    middle->setFixedWidth(180);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(14);
    middleLayout->addStretch(1);
    middleLayout->addWidget(arrow);
    middleLayout->addWidget(run_);
    middleLayout->addWidget(status_);
    middleLayout->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    // Equal stretch gives the input and result boxes the same share of the remaining width.
    row->addWidget(input_, 1);
    row->addWidget(middle);
    row->addWidget(result_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(20);
    layout->addWidget(ToolPanelParts::heading(Glyph::kContentCut, QStringLiteral("Tách Trang Phục"),
                                              QStringLiteral("Tách nền, giữ lại chỉ trang phục bằng AI"),
                                              this));
    layout->addLayout(row, 1);

    connect(&tool_, &ExtractClothingTool::changed, this, &ExtractClothingPanel::sync);
    // The first sync shows fields kept from an earlier visit, since the tool outlives the tab.
    sync();
}

void ExtractClothingPanel::sync()
{
    const bool busy = tool_.isExtracting;
    ToolPanelParts::showPicture(input_, tool_.extractImage);
    // Passes whether a run is going and whether an image is chosen, with both labels and the
    // glyph.
    ToolPanelParts::showRunning(run_, busy, tool_.extractImage.has_value(), kRunLabel, Glyph::kContentCut,
                                kBusyLabel);
    // Status texts are passed with these words as the ones to mark red.
    const QStringList redWords{QStringLiteral("Lỗi"), QStringLiteral("Không")};
    ToolPanelParts::showStatus(status_, tool_.extractStatus, redWords);
    // With no result an empty array is passed.
    result_->setImage(tool_.extractResult.value_or(QByteArray()));
}

} // namespace velantis
