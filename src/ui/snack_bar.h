#pragma once

#include <QFrame>
#include <QString>

#include <chrono>
#include <functional>

class QLabel;

namespace velantis {

class AppButton;

// A floating message over the bottom of a window: green for a success, red for a failure, with an
// optional action on its right. It shows for `duration` (or until its action is chosen), then goes;
// a new snack bar in the same window replaces the one showing. UI thread only.
class SnackBar final : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Success, Failure };

    struct Action {
        QString label;
        std::function<void()> onTriggered;
    };

    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    // Shows over the window of `context`; null when `context` is null.
    static SnackBar* open(QWidget* context, const QString& text, Kind kind, Action action = {},
                          std::chrono::milliseconds duration = kDefaultDuration);
    static SnackBar* showSuccess(QWidget* context, const QString& text);
    static SnackBar* showFailure(QWidget* context, const QString& text);

    // The snack bar showing over the window of `context`, if any.
    static SnackBar* current(const QWidget* context);

    QString text() const;
    Kind kind() const { return kind_; }
    AppButton* actionButton() const { return action_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, Kind kind, Action action);
    void place();

    Kind kind_;
    QLabel* label_;
    AppButton* action_ = nullptr;
};

} // namespace velantis
