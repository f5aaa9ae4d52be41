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
// the look changes over 200 ms, or at once when asked. A tap always asks for the run options. Compact,
// where the bar is narrow, it says "Chạy" and "Đang chạy".
class WfRunPill final : public QAbstractButton {
    Q_OBJECT
public:
    explicit WfRunPill(QWidget* parent = nullptr);
    void setRunning(bool running, bool animated = true);
    bool isRunning() const { return running_; }
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    // What the pill says now.
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool running_ = false;
    bool compact_ = false;
    // 0 idle look .. 1 running look.
    double look_ = 0;
    double spin_ = 0;
    QVariantAnimation* change_;
    QVariantAnimation* spinner_;
};

// The open saved workflow's name: a small green chip, its text cut with an ellipsis when the bar
// leaves it less than it needs (the whole name is its tooltip).
class WfNameChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    // The width a chip keeps before the bar shortens its other parts.
    static constexpr int kComfortWidth = 140;

    explicit WfNameChip(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// The bar over the palette and canvas: title, the open saved workflow's chip, the counts and the
// commands. sync() shows the graph and the visit as they are. Where the bar is too narrow for all of
// it, it drops the counts first, then shortens the title, then the run pill's label, then drops the
// title, so that what it shows stays whole; the chip is cut last.
class WfTopBar final : public QWidget {
    Q_OBJECT
public:
    WfTopBar(WorkflowBuilderScreenState& state, QWidget* parent);
    void sync();
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Chooses the fullest form that fits the bar's width.
    void fit();

    WorkflowBuilderScreenState& state_;
    QLabel* title_;
    WfNameChip* chip_;
    QLabel* counts_;
    WfTopButton* save_;
    WfTopButton* deleteNode_;
    WfRunPill* run_;
    // The layout's minimum width in the narrowest form, as of the last fit().
    int narrowestWidth_ = 0;
};

} // namespace velantis
