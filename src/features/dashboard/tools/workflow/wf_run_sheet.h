#pragma once

#include <QAbstractButton>
#include <QList>

#include "core/workflow/wf_run_options.h"
#include "ui/bottom_sheet.h"

namespace velantis {

// One option of the run sheet: icon box, title over subtitle and a chevron, on its colour's tint.
class WfRunOptionTile final : public QAbstractButton {
    Q_OBJECT
public:
    WfRunOptionTile(const WfRunOptions::Option& option, QWidget* parent = nullptr);
    const WfRunOptions::Option& option() const { return option_; }
    QSize sizeHint() const override { return {400, 62}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WfRunOptions::Option option_;
};

// The run-options sheet: title, "X/Y node đã có kết quả", the options the graph allows and "Hủy".
// An option closes the sheet first and then emits chosen(); starting the run is the caller's.
class WfRunSheet final : public BottomSheet {
    Q_OBJECT
public:
    WfRunSheet(QWidget* parent, const WfRunOptions& options);
    const QList<WfRunOptionTile*>& tiles() const { return tiles_; }

signals:
    void chosen(WfRunOptions::Action action);

private:
    QList<WfRunOptionTile*> tiles_;
};

} // namespace velantis
