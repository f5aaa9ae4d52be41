#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QLabel;

namespace velantis {

class AppButton;

// A message over the bottom of a window, with an optional action on its right. Floating, it is a
// rounded bar centred above the bottom edge; full width, it lies square along the whole bottom edge.
// It shows for its duration, or until its action is chosen; a persistent one stays until its action
// or its close button is chosen (or dismiss() is called). A new snack bar in the same window replaces
// the one showing. Snack bars stay above every other overlay of the window; one may keep clear of a
// widget it would hide (Options::clearOf). UI thread only.
class SnackBar final : public QFrame {
    Q_OBJECT
public:
    // The looks. Success and Failure are the account screens' bars, with a glyph before the text;
    // the others hold text alone on their colour.
    enum class Kind {
        Success,  // deep green, check glyph
        Failure,  // deep red, error glyph
        Green,    // 0xFF4CAF50
        Red,      // 0xFFE53935
        Gold,     // the theme's primary gold
        Charcoal, // the theme's text colour
        Midnight, // 0xFF1E1E2E, smaller text, closer to the window's edges
        Grey,
        Neutral, // the toolkit's default dark bar
    };

    struct Action {
        QString label;
        std::function<void()> onTriggered;
    };

    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    struct Options {
        Kind kind = Kind::Neutral;
        std::chrono::milliseconds duration = kDefaultDuration;
        bool fullWidth = false;
        bool persistent = false;
        Action action = {};
        // A widget of the same window that a floating bar never covers: while it is shown, the bar
        // floats above it.
        QWidget* clearOf = nullptr;
    };

    // Shows over the window of `context`; null when `context` is null.
    static SnackBar* open(QWidget* context, const QString& text, Options options);
    // A floating bar of `kind`.
    static SnackBar* open(QWidget* context, const QString& text, Kind kind, Action action = {},
                          std::chrono::milliseconds duration = kDefaultDuration);
    static SnackBar* showSuccess(QWidget* context, const QString& text);
    static SnackBar* showFailure(QWidget* context, const QString& text);

    // The snack bar showing over the window of `context`, if any.
    static SnackBar* current(const QWidget* context);

    // The colour a kind is drawn in.
    static QColor colorOf(Kind kind);

    QString text() const;
    Kind kind() const { return kind_; }
    bool isFullWidth() const { return fullWidth_; }
    bool isPersistent() const { return persistent_; }
    AppButton* actionButton() const { return action_; }
    // Only a persistent bar has one.
    QWidget* closeButton() const { return close_; }

    // Hides the bar now; it deletes itself.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, Options options);
    void place();

    Kind kind_;
    bool fullWidth_;
    bool persistent_;
    QLabel* label_;
    AppButton* action_ = nullptr;
    QWidget* close_ = nullptr;
    QPointer<QWidget> clearOf_;
};

} // namespace velantis
