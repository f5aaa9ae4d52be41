#include "features/dashboard/tools/workflow/wf_playback_folder.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include "platform/app_exception.h"
#include "platform/paths.h"

namespace velantis {
namespace {

// Lives as a child of the owner, so it goes when the owner goes, wherever the owner was moved to.
class FolderHold final : public QObject {
public:
    FolderHold(std::shared_ptr<WfPlaybackFolder> folder, AsyncResult<bool> released, QObject* owner)
        : QObject(owner), folder_(std::move(folder)), released_(std::move(released))
    {
    }
    ~FolderHold() override
    {
        folder_.reset();
        // Not from inside the owner's destructor: whoever waits resumes in a turn of its own.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [released = released_] { released.resolve(true); }, Qt::QueuedConnection);
        else
            released_.resolve(true);
    }

private:
    std::shared_ptr<WfPlaybackFolder> folder_;
    AsyncResult<bool> released_;
};

} // namespace

WfPlaybackFolder::WfPlaybackFolder(const QString& templatePath) : dir_(templatePath)
{
}

std::shared_ptr<WfPlaybackFolder> WfPlaybackFolder::create(const QString& prefix)
{
    std::shared_ptr<WfPlaybackFolder> folder(
        new WfPlaybackFolder(Paths::temporaryDir() + u'/' + prefix + QStringLiteral("XXXXXX")));
    if (!folder->dir_.isValid())
        throw AppException(QStringLiteral("Không thể tạo thư mục tạm: ") + folder->dir_.errorString());
    return folder;
}

QString WfPlaybackFolder::file() const
{
    return dir_.filePath(QStringLiteral("preview.mp4"));
}

AsyncResult<bool> WfPlaybackFolder::keepWhile(QObject* owner, std::shared_ptr<WfPlaybackFolder> folder)
{
    const AsyncResult<bool> released;
    new FolderHold(std::move(folder), released, owner);
    return released;
}

} // namespace velantis
