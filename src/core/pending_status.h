#pragma once

#include <QObject>
#include <QString>

namespace velantis {

// Counts the operations under way for a controller and gives the status text they show: `busyText`
// while at least one runs, empty otherwise. textChanged() follows each change of that text only, not
// each change of the count. The owner calls begin() and end() in pairs. UI thread only.
class PendingStatus final : public QObject {
    Q_OBJECT

public:
    explicit PendingStatus(QString busyText, QObject* parent = nullptr);

    const QString& text() const { return text_; }
    bool isBusy() const { return pending_ > 0; }

    void begin();
    void end();
    // Forgets every operation under way (tests only).
    void reset();

signals:
    void textChanged(const QString& text);

private:
    void setPending(int pending);

    QString busyText_;
    int pending_ = 0;
    QString text_;
};

} // namespace velantis
