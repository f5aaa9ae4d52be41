/*
 * Fakes the file dialogs with one answer queue per kind. Each call records itself, takes its next
 * answer, then awaits a gate that is ready at once or, while held, sits in waiting_ until
 * release(). After the gate, a call whose context widget was destroyed meanwhile gives up its
 * answer. The destructor unregisters the fake before releasing held calls.
 */
#include "support/fake_file_dialogs.h"

#include "platform/app_exception.h"

namespace velantis::test {
namespace {

// An empty queue gives a value-initialised T: for the optional answers that is nullopt, read as a
// cancelled dialog; for PickAnswer it is no file and no failure.
template <class T> T takeFirst(std::deque<T>& queue)
{
    // Swapped out rather than moved: g++ 12 at -O3 takes a moved std::optional for uninitialised.
    T first{};
    if (!queue.empty()) {
        std::swap(first, queue.front());
        queue.pop_front();
    }
    return first;
}

} // namespace

FakeFileDialogs::FakeFileDialogs()
{
    FileDialogs::setInstance(this);
}

FakeFileDialogs::~FakeFileDialogs()
{
    FileDialogs::setInstance(nullptr);
    release();
}

void FakeFileDialogs::queuePickImage(std::optional<PickedFile> answer)
{
    pickAnswers_.push_back({std::move(answer), {}});
}

void FakeFileDialogs::queuePickImageFailure(QString message)
{
    pickAnswers_.push_back({std::nullopt, std::move(message)});
}

void FakeFileDialogs::queueOpenFile(std::optional<QString> path)
{
    openAnswers_.push_back(std::move(path));
}

void FakeFileDialogs::queueSaveFile(std::optional<QString> path)
{
    saveAnswers_.push_back(std::move(path));
}

void FakeFileDialogs::release()
{
    // The list is taken out before resolving, so anything that appends to waiting_ while the calls
    // resolve lands in the fresh list, not the one being walked.
    const QList<AsyncResult<bool>> waiting = std::exchange(waiting_, {});
    for (const AsyncResult<bool>& call : waiting)
        call.resolve(true);
}

AsyncResult<bool> FakeFileDialogs::gate()
{
    AsyncResult<bool> gate;
    if (held_)
        waiting_.append(gate);
    else
        gate.resolve(true);
    return gate;
}

// Each call takes its answer before it waits and touches nothing of this object afterwards: the fake
// may be gone by the time a held call is released.
QCoro::Task<std::optional<FileDialogs::PickedFile>> FakeFileDialogs::pickImage(QWidget* context,
                                                                               ImageOptions options)
{
    calls_.append({Kind::PickImage, context, {}, {}, {}, options});
    const PickAnswer answer = takeFirst(pickAnswers_);
    // Taken before waiting: a non-null context destroyed while the call was held makes it answer
    // nullopt; a null context never does.
    const QPointer<QWidget> guard(context);
    co_await gate();
    if (context && !guard)
        co_return std::nullopt;
    // A failure queued with an empty message counts as none, and the call answers nullopt.
    if (!answer.failure.isEmpty())
        throw AppException(answer.failure);
    co_return answer.file;
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::openFile(QWidget* context, QString title, Filter filter)
{
    calls_.append({Kind::OpenFile, context, title, {}, filter, {}});
    const std::optional<QString> answer = takeFirst(openAnswers_);
    const QPointer<QWidget> guard(context);
    co_await gate();
    co_return context && !guard ? std::nullopt : answer;
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::saveFile(QWidget* context, QString title,
                                                              QString proposedName, Filter filter)
{
    calls_.append({Kind::SaveFile, context, title, proposedName, filter, {}});
    const std::optional<QString> answer = takeFirst(saveAnswers_);
    const QPointer<QWidget> guard(context);
    co_await gate();
    co_return context && !guard ? std::nullopt : answer;
}

} // namespace velantis::test
