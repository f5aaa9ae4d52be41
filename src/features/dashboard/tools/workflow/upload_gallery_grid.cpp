#include "features/dashboard/tools/workflow/upload_gallery_grid.h"

namespace velantis {

UploadGalleryGrid::UploadGalleryGrid(OnSelected onSelected, QWidget* parent)
    : QWidget(parent), onSelected_(std::move(onSelected))
{
    setFixedHeight(120);
}

UploadGalleryGrid::~UploadGalleryGrid() = default;

} // namespace velantis
