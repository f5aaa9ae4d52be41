#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <deque>

#include "ui/async_result.h"
#include "ui/file_dialogs.h"

namespace velantis::test {

// Scripted file dialogs: each kind of call answers from its own queue, in the order queued, and a
// call with nothing queued answers as a cancelled dialog. Every call is recorded. Constructing one
// installs it as FileDialogs::instance(); destroying it puts the platform's dialogs back. While held,
// calls wait (as a dialog that shows) until release(); a context gone by then gets nullopt.
class FakeFileDialogs final : public FileDialogs {
public:
    enum class Kind { PickImage, OpenFile, SaveFile };

    struct Call {
        Kind kind;
        QPointer<QWidget> context;
        QString title;
        QString proposedName;
        Filter filter;
        ImageOptions imageOptions;
    };

    FakeFileDialogs();
    ~FakeFileDialogs() override;
    FakeFileDialogs(const FakeFileDialogs&) = delete;
    FakeFileDialogs& operator=(const FakeFileDialogs&) = delete;

    void queuePickImage(std::optional<PickedFile> answer);
    // The next pickImage fails with AppException(message), as an unreadable file does.
    void queuePickImageFailure(QString message);
    void queueOpenFile(std::optional<QString> path);
    void queueSaveFile(std::optional<QString> path);

    void setHeld(bool held) { held_ = held; }
    // Lets every waiting call answer.
    void release();
    int waitingCount() const { return int(waiting_.size()); }

    const QList<Call>& calls() const { return calls_; }

    QCoro::Task<std::optional<PickedFile>> pickImage(QWidget* context, ImageOptions options) override;
    QCoro::Task<std::optional<QString>> openFile(QWidget* context, QString title, Filter filter) override;
    QCoro::Task<std::optional<QString>> saveFile(QWidget* context, QString title, QString proposedName,
                                                 Filter filter) override;

private:
    struct PickAnswer {
        std::optional<PickedFile> file;
        QString failure;
    };

    // Answers nothing until released while held; ready at once otherwise.
    AsyncResult<bool> gate();

    std::deque<PickAnswer> pickAnswers_;
    std::deque<std::optional<QString>> openAnswers_;
    std::deque<std::optional<QString>> saveAnswers_;
    QList<Call> calls_;
    QList<AsyncResult<bool>> waiting_;
    bool held_ = false;
};

} // namespace velantis::test
