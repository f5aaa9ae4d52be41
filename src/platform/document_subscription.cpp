#include "platform/document_subscription.h"

#include <QPointer>
#include <QTimer>

#include "platform/app_exception.h"
#include "platform/document_client.h"
#include "platform/shared_ticks.h"

namespace velantis {

DocumentSubscription::DocumentSubscription(DocumentPath path, QObject* context)
    : QObject(context), path_(std::move(path))
{
}

DocumentSubscription::~DocumentSubscription() = default;

void DocumentSubscription::start(std::chrono::milliseconds interval)
{
    // The first read starts from the event loop, so that the caller connects to the signals before
    // anything can be emitted.
    QTimer::singleShot(0, this, [this] { poll(); });
    // Every stream of the interval polls at the same tick, so that the UI thread wakes once for them all.
    timer_ = SharedTicks::instance().every(interval, this, [this] { poll(); });
}

void DocumentSubscription::poll()
{
    if (polling_ || ended_)
        return; // the previous read is still on its way, or the stream has ended
    polling_ = true;
    pollOnce(QPointer<DocumentSubscription>(this), path_);
}

QCoro::Task<void> DocumentSubscription::pollOnce(QPointer<DocumentSubscription> self, DocumentPath path)
{
    DocumentClient& client = DocumentClient::instance();
    QString error;
    bool refused = false;
    std::optional<DocumentSnapshot> current;
    // Set while the token is being replaced: a failure then ends the stream.
    bool replacing = false;
    try {
        std::optional<QString> token = co_await client.getToken();
        if (!self)
            co_return;
        DocumentClient::Call read = co_await client.read(path, QString(), token, client.requestTimeout());
        if (self && DocumentClient::isUnauthenticated(read) && token) {
            replacing = true;
            token = co_await client.replaceToken(*token);
            replacing = false;
            if (self && token)
                read = co_await client.read(path, QString(), token, client.requestTimeout());
        }
        if (!self)
            co_return;
        if (read.ok) {
            current = DocumentClient::snapshotOf(read);
        } else {
            error = read.error;
            refused = DocumentClient::isRefusal(read);
        }
    } catch (const AppException& exception) {
        error = exception.printed();
        refused = replacing;
    } catch (const std::exception& exception) {
        error = QString::fromUtf8(exception.what());
        refused = replacing;
    }
    if (!self)
        co_return;
    if (current)
        self->apply(*current);
    else if (refused)
        self->end(error);
    else
        self->fail(error);
}

void DocumentSubscription::apply(const DocumentSnapshot& current)
{
    polling_ = false;
    lastError_.clear();
    if (last_) {
        // The version stamp tells a change when the server gives one; a rewrite with equal
        // values keeps it.
        const bool sameVersion = !current.updateTime.isEmpty() && current.updateTime == last_->updateTime;
        if (current.exists == last_->exists && (sameVersion || current == *last_))
            return;
    }
    last_ = current;
    emit snapshot(current);
}

void DocumentSubscription::fail(const QString& message)
{
    polling_ = false;
    if (message == lastError_)
        return;
    lastError_ = message;
    emit error(message);
}

void DocumentSubscription::end(const QString& message)
{
    // Asking again would only be refused again: a signed-out reader would poll for nothing.
    ended_ = true;
    timer_.reset();
    fail(message);
}

} // namespace velantis
