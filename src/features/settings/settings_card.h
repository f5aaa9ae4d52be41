#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velantis {

// A white rounded card that stacks rows, with a thin divider between each two visible rows.
class SettingsCard final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget* parent = nullptr);

    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

} // namespace velantis
