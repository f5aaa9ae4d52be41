#pragma once

#include "features/dashboard/tools/create_video/create_video_tool.h"

class QWidget;

namespace velantis {

// The create-video tool's hooks as the dashboard gives them: snack bars over the window of `screen`,
// the resume dialog, and pages pushed onto its navigator. Each does nothing once `screen` is gone.
class CreateVideoHooks final {
public:
    CreateVideoHooks() = delete;

    using Pick = std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>(
        QWidget* context, FileDialogs::ImageOptions)>;

    static CreateVideoTool::Hooks forScreen(QWidget* screen, Pick pick);
};

} // namespace velantis
