#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "features/dashboard/tools/one_click_services.h"
#include "features/dashboard/tools/create_video/create_video_services.h"
#include "features/dashboard/tools/dance/dance_tool.h"
#include "features/dashboard/tools/photo_library/photo_library_tool.h"
#include "ui/file_dialogs.h"

class QWidget;

namespace velantis {

// What the dashboard asks of the services, one function each, so that tests record the calls and
// decide their outcomes. product() gives the real services. Each function returns a task that has
// started; none keeps a reference to its caller.
struct DashboardServices {
    // The user's default choices as the settings service holds them after a load.
    struct Defaults {
        QString backgroundId;
        QString modelId;
        QString resolution;
        bool generateAudio = true;
    };

    std::function<QCoro::Task<QVariantMap>(int page, QString query)> searchGallery;
    std::function<QCoro::Task<QString>(QString text)> translateToEnglish;
    std::function<QCoro::Task<QByteArray>(QString address)> downloadImage;
    std::function<QCoro::Task<void>(std::optional<QString> userId)> loadSettings;
    std::function<Defaults()> defaults;
    std::function<std::optional<QString>()> currentUserId;
    std::function<QCoro::Task<void>()> initUser;
    std::function<QCoro::Task<void>()> initNotifications;
    std::function<QCoro::Task<int>()> getCredits;
    std::function<QCoro::Task<void>()> signOut;
    std::function<QList<QVariantMap>()> notifications;
    std::function<int()> unreadCount;
    std::function<QCoro::Task<void>()> markAllRead;
    std::function<QCoro::Task<void>()> refreshNotifications;
    std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>(QWidget* context,
                                                                      FileDialogs::ImageOptions options)>
        pickImage;
    // The one-click image tools' services; the dashboard adds the screen's part.
    OneClickServices oneClick;
    CreateVideoServices createVideo;
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString title,
                                                      FileDialogs::Filter filter)>
        openFile;
    // The dance tool's services; its pickImage and openVideo are made from the two above.
    DanceTool::Services dance;

    static DashboardServices product();
};

} // namespace velantis
