// The start-up benchmark's reference: a bare Qt Widgets program with one empty 1280 x 720 window.
// With VELANTIS_REPORT_FIRST_FRAME set it prints the same first-frame line as velantis, at the moment
// its window is first exposed.
#include <QApplication>
#include <QDateTime>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class FirstExposeReporter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!reported_ && event->type() == QEvent::Expose && window && window->isExposed()) {
            reported_ = true;
            std::fprintf(stderr, "first-frame-ms-since-epoch=%lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.move(10, 10);
    window.resize(1280, 720);
    FirstExposeReporter reporter;
    window.winId();
    if (qEnvironmentVariableIsSet("VELANTIS_REPORT_FIRST_FRAME"))
        window.windowHandle()->installEventFilter(&reporter);
    window.show();
    return application.exec();
}
