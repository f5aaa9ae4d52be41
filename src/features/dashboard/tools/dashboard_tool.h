#pragma once

#include <QObject>

#include <functional>

namespace velantis {

// The base of a dashboard tool's state: its fields, and the operations that change them, free of
// widgets so that they are tested without a screen. A tool lives as long as the dashboard's state
// (its parent), so its fields survive leaving its tab. update(change) is the tool's rebuild: the
// change, then changed(), on which its panel shows the fields again. A coroutine of a tool checks
// that the tool still lives after each co_await (the dashboard may have gone). UI thread only.
class DashboardTool : public QObject {
    Q_OBJECT
public:
    void update(const std::function<void()>& change);

signals:
    void changed();

protected:
    explicit DashboardTool(QObject* parent) : QObject(parent) {}
};

} // namespace velantis
