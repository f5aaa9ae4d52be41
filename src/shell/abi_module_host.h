#pragma once

#include <QPointer>
#include <QWidget>

#include "host/module_abi.h"
#include "shell/module_host.h"

namespace velantis {

// The ModuleHost of the real host: forwards to the C callbacks it was given. The callbacks are
// valid only while the host's window lives, so every call checks the window first.
class AbiModuleHost final : public ModuleHost {
public:
    // `context` must have been checked with isUsable(); it is copied.
    explicit AbiModuleHost(const VelantisHostContext& context);

    // True when the context is of this module's version and has a window and every callback.
    static bool isUsable(const VelantisHostContext* context);

    QWidget* window() const override { return window_; }
    bool attachContent(QWidget* root) override;
    void firstFrameDrawn() override;
    void startFailed(const QString& message) override;

private:
    VelantisHostContext context_;
    QPointer<QWidget> window_;
};

} // namespace velantis
