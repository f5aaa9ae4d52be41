#pragma once

#include <QStringList>
#include <QtGlobal>

namespace velantis::test {

// Records the debug-console lines (qDebug of the default category) printed while it lives; other
// messages go on to the previous handler. One at a time; UI thread.
class DebugCapture {
public:
    DebugCapture() : previous_(qInstallMessageHandler(&DebugCapture::handle)) { active() = this; }
    ~DebugCapture()
    {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    static DebugCapture*& active()
    {
        static DebugCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        DebugCapture* capture = active();
        const bool console =
            type == QtDebugMsg && (!context.category || qstrcmp(context.category, "default") == 0);
        if (capture && console) {
            capture->lines_.append(message);
            return;
        }
        if (capture && capture->previous_)
            capture->previous_(type, context, message);
    }

    QtMessageHandler previous_;
    QStringList lines_;
};

} // namespace velantis::test
