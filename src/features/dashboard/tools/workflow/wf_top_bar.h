#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace velantis {

class WorkflowBuilderScreenState;

// One command of the top bar: an icon at 15 px in its colour on a 7 % tint with a 1 px border at 18 %.
class WfTopButton final : public QAbstractButton {
    Q_OBJECT
public:
    WfTopButton(const QString& icon, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QColor color_;
};

// The run pill: gold "Chạy Workflow" while idle, grey "Đang chạy..." with a spinner while a run goes;
// the look changes over 200 ms. A tap always asks for the run options.
class WfRunPill final : public QAbstractButton {
    Q_OBJECT
public:
    explicit WfRunPill(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool isRunning() const { return running_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool running_ = false;
    // 0 idle look .. 1 running look.
    double look_ = 0;
    double spin_ = 0;
    QVariantAnimation* change_;
    QVariantAnimation* spinner_;
};

// The bar over the palette and canvas: title, the open saved workflow's chip, the counts and the
// commands. sync() shows the graph and the visit as they are.
class WfTopBar final : public QWidget {
    Q_OBJECT
public:
    WfTopBar(WorkflowBuilderScreenState& state, QWidget* parent);
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkflowBuilderScreenState& state_;
    QLabel* chip_;
    QLabel* counts_;
    WfTopButton* save_;
    WfTopButton* deleteNode_;
    WfRunPill* run_;
};

} // namespace velantis
