#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ui/async_result.h"

class QStackedLayout;

namespace velantis {

// The page stack of a window: a root page that stays, and pages pushed above it. Only the top page
// is shown. push() takes ownership of the page and completes with the result the page is popped
// with (a null QVariant when it goes without one, also when the navigator itself goes). A popped
// page is hidden at once and deleted later. Pages find their navigator with of(). UI thread only.
class Navigator final : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* root, QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator that holds `widget` (or one of its ancestors); null when there is none.
    static Navigator* of(const QWidget* widget);

    QCoro::Task<QVariant> push(QWidget* page);
    // Removes `page` wherever it lies above the root; the root and unknown widgets are left alone.
    void pop(QWidget* page, QVariant result = {});

    QWidget* root() const { return root_; }
    QWidget* top() const;
    // Pages above the root.
    int depth() const { return int(routes_.size()); }
    bool contains(const QWidget* page) const;

signals:
    void topChanged(QWidget* top);

private:
    struct Route {
        quint64 id = 0;
        QPointer<QWidget> page;
        AsyncResult<QVariant> result;
    };

    void remove(int index, QVariant result);
    void showTop();

    QStackedLayout* stack_;
    QPointer<QWidget> root_;
    QList<Route> routes_;
    quint64 nextRouteId_ = 1;
};

} // namespace velantis
