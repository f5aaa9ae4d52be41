#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Stand-in for the image-generation task service under kBasePath (the application's ZARVO_BASE_URL
// is origin + kBasePath):
//   POST generate/image  {prompt, model, resolution, aspect_ratio, references_urls?} → {task_id}
//   GET  status/<id>     {status: "running"} for runningPolls() polls, then
//                        {status: "completed", result_url} or, for a task told to fail, {status, error}
//   GET  results/<id>.png the result: the references side by side with the prompt's first words
// References are fetched (at the first result download) only from loopback addresses; any other
// is drawn as an empty frame. Admin (loopback only): POST /__admin/imagetasks/failNext
// {"status": "failed"|"error"} and POST /__admin/imagetasks/config {"runningPolls": n}.
// Only the settings survive a restart; tasks are forgotten. UI thread only.
class ImageTaskService final : public SandboxService {
public:
    static constexpr const char* kBasePath = "/zarvo/api/v1/developer";
    static constexpr int kDefaultRunningPolls = 1;
    static constexpr int kMaxTasks = 200;

    struct Task {
        QString id;
        QString prompt;
        QString model;
        QString resolution;
        QString aspectRatio;
        QStringList references;
        int pollsLeft = 0;
        QString failure; // "failed" or "error" for a task that fails, else empty
        QByteArray png;  // rendered at the first download
    };

    QString name() const override { return QStringLiteral("imagetasks"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    QJsonObject saveState() const override;
    void loadState(const QJsonObject& state) override;
    void reset() override;

    // How many status polls answer "running" before a task completes.
    void setRunningPolls(int polls);
    int runningPolls() const { return runningPolls_; }
    // The next task created fails with this status ("failed" or "error"); false for another text.
    bool failNextTask(const QString& status = QStringLiteral("failed"));

    // Tasks in creation order (the oldest are dropped beyond kMaxTasks).
    QList<Task> tasks() const;

private:
    LocalHttpResponse create(const LocalHttpRequest& request);
    LocalHttpResponse status(const QString& id);
    QCoro::Task<LocalHttpResponse> result(QString id);
    LocalHttpResponse admin(const LocalHttpRequest& request);

    QHash<QString, Task> tasks_;
    QStringList order_;
    int runningPolls_ = kDefaultRunningPolls;
    QString failNext_;
};

} // namespace velantis::sandbox
