#pragma once

#include <QMap>
#include <QSet>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>

#include "features/dashboard/create_video/fake_create_video_services.h"
#include "features/dashboard/dashboard_services.h"
#include "ui/async_result.h"

namespace velantis::test {

// Dashboard services whose calls are recorded in order ("searchGallery", "loadSettings(uid)",
// "loadSettings()", "initUser", ...). A call completes at once unless its name is held (then when
// release() is called), and fails when its name is in `failing`. Keep it alive longer than the
// dashboards it serves; calls still held when it goes complete.
class FakeDashboardServices {
public:
    FakeDashboardServices() = default;
    ~FakeDashboardServices();
    FakeDashboardServices(const FakeDashboardServices&) = delete;
    FakeDashboardServices& operator=(const FakeDashboardServices&) = delete;

    DashboardServices services();

    void hold(const QString& name) { held_.insert(name); }
    void release(const QString& name);

    QStringList calls;
    QSet<QString> failing;
    DashboardServices::Defaults defaults{QStringLiteral("maychaybo"), QStringLiteral("model_1"),
                                         QStringLiteral("1080p"), true};
    std::optional<QString> userId = QStringLiteral("user-1");
    int credits = 0;
    QList<QVariantMap> notifications;
    int unreadCount = 0;
    // What the picker answers, in order; an empty queue answers "cancelled". An exception_ptr fails the pick.
    std::deque<std::variant<std::optional<FileDialogs::PickedFile>, std::exception_ptr>> picks;
    // Given to the one-click image tools as it is.
    OneClickServices oneClick;
    // Stock photos: the page a search answers for (page, query sent); an empty page when unset.
    std::function<QVariantMap(int page, const QString& query)> galleryPage;
    QList<std::pair<int, QString>> gallerySearches;
    // What the translation answers for a text; "en: " + the text when absent.
    QMap<QString, QString> translations;
    QStringList translated;
    QStringList downloads;
    QByteArray downloadBytes = QByteArrayLiteral("stock-photo-bytes");
    // When set, a download fails with an AppException of this message.
    QString downloadFailure;
    FakeCreateVideoServices createVideo;
    // The dance tool's services as given to it; openFile answers through FileDialogs::instance().
    DanceTool::Services dance;

private:
    QCoro::Task<void> call(QString name);
    QCoro::Task<std::optional<FileDialogs::PickedFile>> pick();
    QCoro::Task<QVariantMap> search(int page, QString query);
    QCoro::Task<QString> translate(QString text);
    QCoro::Task<QByteArray> download(QString address);

    QSet<QString> held_;
    QMap<QString, QList<AsyncResult<bool>>> waiting_;
};

} // namespace velantis::test
