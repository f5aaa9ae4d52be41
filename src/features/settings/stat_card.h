#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace velantis {

// One usage figure: a tinted icon box, the value in large type and its label under it.
class StatCard final : public QWidget {
    Q_OBJECT
public:
    StatCard(char16_t icon, const QColor& color, const QString& label, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_;
    QLabel* label_;
};

} // namespace velantis
