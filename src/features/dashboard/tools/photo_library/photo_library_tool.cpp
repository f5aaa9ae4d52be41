#include "features/dashboard/tools/photo_library/photo_library_tool.h"

namespace velantis {

PhotoLibraryTool::PhotoLibraryTool(Loader loader, QObject* parent)
    : DashboardTool(parent), loader_(std::move(loader))
{
}

QCoro::Task<void> PhotoLibraryTool::loadGallery()
{
    if (loader_)
        co_await loader_(*this);
}

} // namespace velantis
