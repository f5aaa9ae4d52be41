#include "features/dashboard/tools/create_video/create_video_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "ui/text_styles.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {

constexpr char16_t kAddPhoto = 0xe43e; // add_photo_alternate

} // namespace

CreateVideoPanel::CreateVideoPanel(CreateVideoTool& tool, QWidget* parent)
    : QWidget(parent), tool_(tool),
      tile_(new UploadTile(kAddPhoto, QStringLiteral("Tải ảnh trang phục lên"), this)),
      fileName_(new QLabel(this))
{
    setObjectName(QStringLiteral("createVideoPanel"));
    auto* heading = new QLabel(QStringLiteral("Tạo Video"), this);
    TextStyles::apply(heading, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* note = new QLabel(
        QStringLiteral("Biểu mẫu tạo video chưa có trong phiên bản này; ảnh trang phục đã chọn được ngay."),
        this);
    note->setWordWrap(true);
    TextStyles::apply(note, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    tile_->setObjectName(QStringLiteral("garmentUploadCard"));
    tile_->setFixedSize(240, 300);
    fileName_->setObjectName(QStringLiteral("garmentFileName"));
    TextStyles::apply(fileName_, 12, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    connect(tile_, &UploadTile::clicked, &tool_, [this] { tool_.pickImage(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addWidget(tile_);
    layout->addWidget(fileName_);
    layout->addStretch(1);

    connect(&tool_, &CreateVideoTool::changed, this, &CreateVideoPanel::sync);
    sync();
}

void CreateVideoPanel::sync()
{
    // Decoded again only when the photo changed.
    const QByteArray bytes = tool_.clothingImage.value_or(QByteArray());
    if (bytes.constData() != shownBytes_.constData() || bytes.size() != shownBytes_.size()) {
        shownBytes_ = bytes;
        tile_->setImage(bytes);
    }
    tile_->setBusy(tool_.isPickingImage);
    fileName_->setText(tool_.clothingFileName.value_or(QString()));
}

} // namespace velantis
