#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace velantis {

// The inline error box of the account forms: a light red box with an error icon and the message in
// red. Hidden while there is no message.
class ErrorBox final : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};

} // namespace velantis
