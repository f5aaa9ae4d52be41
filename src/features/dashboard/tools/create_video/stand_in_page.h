#pragma once

#include <QWidget>

namespace velantis {

// A page that stands for a screen built elsewhere (the credit store, the video preview) until it is
// joined to this tool: it names the screen and what it was opened with, and goes back on "Quay lại".
class StandInPage final : public QWidget {
    Q_OBJECT
public:
    StandInPage(const QString& screenName, const QString& detail, QWidget* parent = nullptr);

    QString screenName() const { return screenName_; }

    // Pushes a stand-in page onto the navigator holding `context`; nothing without one.
    static void push(QWidget* context, const QString& screenName, const QString& detail);

private:
    QString screenName_;
};

} // namespace velantis
