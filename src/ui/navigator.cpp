/*
 * Keeps a stack of routes above a fixed root page; each route pairs a page with the result its
 * pusher awaits. push() adds the page to a stacked layout and watches for its destruction; pop(),
 * a foreign deletion and the destructor all resolve routes. remove() and the destructor detach the
 * page from that watch before resolving, and remove() shows the new top before resolving.
 */
#include "ui/navigator.h"

#include <QStackedLayout>

namespace velantis {

Navigator::Navigator(QWidget* root, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), root_(root)
{
    setObjectName(QStringLiteral("navigator"));
    stack_->setContentsMargins(0, 0, 0, 0);
    if (root)
        stack_->addWidget(root);
}

Navigator::~Navigator()
{
    // Awaiting pushers learn that their pages are gone before the pages are deleted with us.
    const QList<Route> routes = std::exchange(routes_, {});
    for (const Route& route : routes) {
        // Pages die with the navigator as its children; without this disconnect, their destroyed
        // signal would run remove() on a half-destroyed navigator.
        if (route.page)
            disconnect(route.page, &QObject::destroyed, this, nullptr);
        route.result.resolve(QVariant());
    }
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        // The check starts at the widget's parent, so a navigator passed in finds the one that
        // encloses it, not itself.
        if (auto* navigator = qobject_cast<Navigator*>(current->parentWidget()))
            return navigator;
    }
    return nullptr;
}

QCoro::Task<QVariant> Navigator::push(QWidget* page)
{
    const Route route{nextRouteId_++, page, AsyncResult<QVariant>()};
    const AsyncResult<QVariant> result = route.result;
    stack_->addWidget(page);
    routes_.append(route);
    // A page deleted by someone else counts as popped without a result.
    connect(page, &QObject::destroyed, this, [this, id = route.id] {
        for (int i = 0; i < routes_.size(); ++i) {
            if (routes_[i].id == id) {
                remove(i, QVariant());
                return;
            }
        }
    });
    showTop();
    co_return co_await result;
}

void Navigator::pop(QWidget* page, QVariant result)
{
    for (int i = 0; i < routes_.size(); ++i) {
        if (routes_[i].page == page) {
            remove(i, std::move(result));
            return;
        }
    }
}

QWidget* Navigator::top() const
{
    for (auto it = routes_.crbegin(); it != routes_.crend(); ++it) {
        // Routes whose page is already gone are skipped; with no live page the root is the top.
        if (it->page)
            return it->page;
    }
    return root_;
}

bool Navigator::contains(const QWidget* page) const
{
    // A null page never matches a null root.
    if (page && page == root_)
        return true;
    for (const Route& route : routes_) {
        if (route.page && route.page == page)
            return true;
    }
    return false;
}

void Navigator::remove(int index, QVariant result)
{
    const Route route = routes_.takeAt(index);
    if (route.page) {
        // Disconnected first, so the later deletion does not run the lookup again.
        disconnect(route.page, &QObject::destroyed, this, nullptr);
        route.page->hide();
        stack_->removeWidget(route.page);
        route.page->deleteLater();
    }
    showTop();
    // Resolved last, so the awaiting pusher resumes with the new top already shown.
    route.result.resolve(std::move(result));
}

void Navigator::showTop()
{
    // With no root and no live page there is nothing to show, and no signal is sent.
    if (QWidget* page = top()) {
        stack_->setCurrentWidget(page);
        emit topChanged(page);
    }
}

} // namespace velantis
