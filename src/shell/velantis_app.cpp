#include "shell/velantis_app.h"

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/auth/auth_gate.h"
#include "shell/module_host.h"
#include "ui/apply_theme.h"
#include "ui/navigator.h"

namespace velantis {

VelantisApp::VelantisApp(QWidget* parent)
    : QWidget(parent), home_(new AuthGate), navigator_(new Navigator(home_, this))
{
    setObjectName(QStringLiteral("velantisApp"));
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);
}

VelantisApp* VelantisApp::start(ModuleHost& host)
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyTheme(*application, AppTheme::lightTheme());

    auto* root = new VelantisApp;
    if (!host.attachContent(root)) {
        delete root;
        return nullptr;
    }
    // The host shows its window at the first frame, so the frame is drawn here, off screen, before
    // it is reported. The window's background is the host's to paint: leaving it out spares filling
    // a window-sized image that is thrown away.
    const qreal ratio = root->devicePixelRatioF();
    QImage frame((root->size() * ratio).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    root->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    host.firstFrameDrawn();
    return root;
}

} // namespace velantis
