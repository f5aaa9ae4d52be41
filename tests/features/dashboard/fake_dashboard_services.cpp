/*
 * Implements the recording fake of the dashboard's services. services() builds a DashboardServices
 * whose callbacks capture this object, so the fake must outlive every dashboard given them. Most
 * asynchronous callbacks go through call(), which appends the call's name to `calls` and parks the
 * call on an AsyncResult while the name is held. Once the call resumes, it throws an AppException
 * if the name is in `failing`. release() resumes the parked calls of one name, and the destructor
 * resumes all of them. Credits, picks, translations and download failures are read only after the
 * hold, so a test may change them while a call is parked.
 */
#include "features/dashboard/fake_dashboard_services.h"

#include "platform/app_exception.h"

namespace velantis::test {

FakeDashboardServices::~FakeDashboardServices()
{
    // Resolving with true lets each parked coroutine run on; call() never looks at the value.
    for (const QList<AsyncResult<bool>>& results : std::as_const(waiting_))
        for (const AsyncResult<bool>& result : results)
            result.resolve(true);
}

void FakeDashboardServices::release(const QString& name)
{
    // The name is unheld first, so calls made after release() run through at once instead of
    // parking again.
    held_.remove(name);
    // take() empties the entry before any call resumes, so the loop walks a list that nothing else
    // changes.
    const QList<AsyncResult<bool>> results = waiting_.take(name);
    for (const AsyncResult<bool>& result : results)
        result.resolve(true);
}

QCoro::Task<void> FakeDashboardServices::call(QString name)
{
    // The name is recorded before any hold, so a held call already shows in `calls`.
    calls.append(name);
    if (held_.contains(name)) {
        AsyncResult<bool> result;
        waiting_[name].append(result);
        co_await result;
    }
    // The failure is checked after the hold, so a held failing call throws only when it is
    // released.
    if (failing.contains(name))
        throw AppException(name + QStringLiteral(" failed"));
}

QCoro::Task<std::optional<FileDialogs::PickedFile>> FakeDashboardServices::pick()
{
    // The pick goes through call() as "pickImage", so it can be held or failed by name before the
    // queue is read.
    co_await call(QStringLiteral("pickImage"));
    if (picks.empty())
        co_return std::nullopt;
    auto answer = std::move(picks.front());
    picks.pop_front();
    // A queued exception_ptr is rethrown, so the tool sees that exception as the picker's own
    // failure.
    if (auto* error = std::get_if<std::exception_ptr>(&answer))
        std::rethrow_exception(*error);
    co_return std::get<std::optional<FileDialogs::PickedFile>>(answer);
}

QCoro::Task<QVariantMap> FakeDashboardServices::search(int page, QString query)
{
    gallerySearches.append({page, query});
    co_await call(QStringLiteral("searchGallery"));
    if (galleryPage)
        co_return galleryPage(page, query);
    // Without galleryPage, the answer is an empty photo list echoing the requested page; for
    // example, page 2 answers {photos: [], page: 2}.
    co_return QVariantMap{{QStringLiteral("photos"), QVariantList()}, {QStringLiteral("page"), page}};
}

QCoro::Task<QString> FakeDashboardServices::translate(QString text)
{
    translated.append(text);
    co_await call(QStringLiteral("translateToEnglish"));
    // A text with no entry answers itself with the prefix; for example, "cat" becomes "en: cat".
    co_return translations.value(text, QStringLiteral("en: ") + text);
}

QCoro::Task<QByteArray> FakeDashboardServices::download(QString address)
{
    downloads.append(address);
    co_await call(QStringLiteral("downloadImage"));
    // downloadFailure is checked after the hold, so a held download fails only when it is
    // released.
    if (!downloadFailure.isEmpty())
        throw AppException(downloadFailure);
    co_return QByteArray(downloadBytes); // a copy: g++ 12 moves from a member named in co_return
}

DashboardServices FakeDashboardServices::services()
{
    DashboardServices services;
    services.searchGallery = [this](int page, QString query) { return search(page, std::move(query)); };
    services.translateToEnglish = [this](QString text) { return translate(std::move(text)); };
    services.downloadImage = [this](QString address) { return download(std::move(address)); };
    services.loadSettings = [this](std::optional<QString> id) {
        // A settings load is recorded with its id, as "loadSettings(user-1)", or as
        // "loadSettings()" without one, so tests can tell the two apart.
        return call(id ? QStringLiteral("loadSettings(%1)").arg(*id) : QStringLiteral("loadSettings()"));
    };
    // defaults, userId, notifications and unreadCount are read at each call, so changes made after
    // services() still reach the dashboard.
    services.defaults = [this] { return defaults; };
    services.currentUserId = [this] { return userId; };
    services.initUser = [this] { return call(QStringLiteral("initUser")); };
    services.initNotifications = [this] { return call(QStringLiteral("initNotifications")); };
    services.getCredits = [this]() -> QCoro::Task<int> {
        // self is passed as a parameter, so it lives in the coroutine frame rather than in the
        // closure, which may be destroyed before the task resumes.
        return [](FakeDashboardServices* self) -> QCoro::Task<int> {
            co_await self->call(QStringLiteral("getCredits"));
            co_return self->credits;
        }(this);
    };
    services.signOut = [this] { return call(QStringLiteral("signOut")); };
    services.notifications = [this] { return notifications; };
    services.unreadCount = [this] { return unreadCount; };
    services.markAllRead = [this] { return call(QStringLiteral("markAllRead")); };
    services.refreshNotifications = [this] { return call(QStringLiteral("refreshNotifications")); };
    services.pickImage = [this](QWidget*, FileDialogs::ImageOptions) { return pick(); };
    services.oneClick = oneClick;
    services.createVideo = createVideo.services();
    // openFile is not faked: it goes to the real FileDialogs instance.
    services.openFile = [](QWidget* context, QString title, FileDialogs::Filter filter) {
        return FileDialogs::instance().openFile(context, std::move(title), std::move(filter));
    };
    services.dance = dance;
    return services;
}

} // namespace velantis::test
