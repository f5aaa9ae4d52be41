/*
 * Builds the bottom sheet that lists saved workflows as fixed-height rows in a scroll area, each
 * with an open button and a delete button. The constructor lays out a header (gradient bar, title,
 * count) above an empty-state label and the scroll area, then calls rebuild, which throws away
 * every row and makes them again from list_. Opening calls reject() and then hands the captured
 * workflow to WfOpenController. Deleting runs a detached coroutine that awaits WfDeleteController
 * and, only if the sheet still exists and the delete succeeded, drops the entry by id and
 * rebuilds.
 */
#include "features/dashboard/tools/workflow/my_workflows_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_delete_controller.h"
#include "core/workflow/wf_open_controller.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "features/dashboard/tools/workflow/wf_top_bar.h"
#include "platform/clock.h"
#include "ui/app_button.h"
#include "ui/colors.h"
#include "ui/elided_label.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

// These two also size the scroll area in rebuild: n rows take n * 56 + (n - 1) * 8 pixels.
constexpr int kRowHeight = 56;
constexpr int kRowGap = 8;

// One saved workflow: tree icon, name, "N nodes · " + how long ago, "Mở" and delete.
class WorkflowRow final : public QWidget {
public:
    // The fixed height keeps each row exactly kRowHeight tall, so the height rebuild computes for
    // the scroll area matches what the layout produces.
    explicit WorkflowRow(QWidget* parent) : QWidget(parent) { setFixedHeight(kRowHeight); }

protected:
    // The row paints its own frame and icon tile; the child labels and buttons sit to the right of
    // the tile because of the left margin set in rebuild.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor::fromRgba(AppTheme::kPageBackground));
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
        // The half-pixel inset puts the 1 px pen on whole pixels so the border is not clipped at
        // the widget edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // A 32×32 tile 12 px from the left, centred vertically: with a 56 px row its top is at (56
        // - 32) / 2 = 12.
        const QRectF tile(12, (height() - 32) / 2.0, 32, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::translucent(AppTheme::kPrimary, 26));
        painter.drawRoundedRect(tile, 8, 8);
        // The icon is inset 7 px on each side, so it is drawn 18×18 inside the 32 px tile.
        WfIcons::paint(painter, QStringLiteral("account_tree"), tile.adjusted(7, 7, -7, -7),
                       QColor::fromRgba(AppTheme::kSecondary));
    }
};

} // namespace

// rows_ is made without a parent; scroll_->setWidget below gives it to the scroll area, which then
// owns it.
MyWorkflowsSheet::MyWorkflowsSheet(QWidget* parent, QList<SavedWorkflow> workflows)
    : BottomSheet(parent), list_(std::move(workflows)), count_(new QLabel(body())),
      empty_(new QLabel(QStringLiteral("Chưa có workflow nào được lưu"), body())),
      scroll_(new QScrollArea(body())), rows_(new QWidget), rowsLayout_(new QVBoxLayout(rows_))
{
    setObjectName(QStringLiteral("myWorkflowsSheet"));
    setDragToClose(true);
    auto* bar = new QWidget(body());
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                       "stop:1 %2); border-radius: 2px;")
            .arg(Colors::styleColor(AppTheme::kPrimary), Colors::styleColor(WfPanelParts::kGoldLight)));
    auto* title = new QLabel(QStringLiteral("Bộ Chế Tác Của Tôi"), body());
    title->setObjectName(QStringLiteral("myWorkflowsTitle"));
    TextStyles::apply(title, 16, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    count_->setObjectName(QStringLiteral("myWorkflowsCount"));
    TextStyles::apply(count_, 12, QFont::Normal, QColor::fromRgba(0xFF7A7A7A));
    empty_->setObjectName(QStringLiteral("myWorkflowsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(80);
    TextStyles::apply(empty_, 13, QFont::Normal, QColor::fromRgba(0xFF7A7A7A));

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(bar);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(count_);

    scroll_->setFrameShape(QFrame::NoFrame);
    // Resizable so rows_ follows the viewport's width; with the horizontal bar off, long names are
    // elided rather than scrolled.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(kRowGap);
    scroll_->setWidget(rows_);
    // Both backgrounds are left unfilled so the sheet's own background shows behind the rows.
    scroll_->viewport()->setAutoFillBackground(false);
    rows_->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(20, 20, 20, 24);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(16);
    layout->addWidget(empty_);
    layout->addWidget(scroll_);
    rebuild();
}

// No plural form: three workflows give "3 workflow".
QString MyWorkflowsSheet::countText() const
{
    return QString::number(list_.size()) + QStringLiteral(" workflow");
}

void MyWorkflowsSheet::rebuild()
{
    // takeAt(0) until it returns null empties the layout; deleting each row widget also deletes
    // its buttons and so their connections to the lambdas below.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    count_->setText(countText());
    // Exactly one of the empty label and the scroll area is visible.
    empty_->setVisible(list_.isEmpty());
    scroll_->setVisible(!list_.isEmpty());
    for (const SavedWorkflow& workflow : list_) {
        auto* row = new WorkflowRow(rows_);
        row->setObjectName(QStringLiteral("myWorkflowRow"));
        auto* name = new ElidedLabel(1, row);
        name->setObjectName(QStringLiteral("myWorkflowName"));
        name->setText(workflow.name);
        TextStyles::apply(name, 13, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
        name->setColor(QColor::fromRgba(AppTheme::kText));
        auto* detail = new QLabel(QString::number(workflow.nodes.size()) + QStringLiteral(" nodes · ") +
                                      Clock::instance().timeAgo(workflow.updatedAt),
                                  row);
        detail->setObjectName(QStringLiteral("myWorkflowDetail"));
        TextStyles::apply(detail, 11, QFont::Normal, QColor::fromRgba(0xFF7A7A7A));
        auto* open = new AppButton(QStringLiteral("Mở"), AppButton::Style::Primary, row);
        open->setObjectName(QStringLiteral("myWorkflowOpen"));
        open->setCompact(true);
        open->setCornerRadius(8);
        open->setHorizontalPadding(16);
        auto* remove = new WfTopButton(QStringLiteral("delete"), QColor::fromRgba(0xFFC62828), row);
        remove->setObjectName(QStringLiteral("myWorkflowDelete"));

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(name);
        texts->addWidget(detail);
        auto* line = new QHBoxLayout(row);
        // A left margin of 12 + 32 + 10 = 54 starts the texts after the tile's 12 px offset, its
        // 32 px width and a 10 px gap.
        line->setContentsMargins(12 + 32 + 10, 0, 12, 0);
        line->setSpacing(8);
        line->addLayout(texts, 1);
        line->addWidget(open);
        line->addWidget(remove);
        rowsLayout_->addWidget(row);

        // The workflow is captured by value, so later changes to list_ do not affect it; reject()
        // runs before openWorkflow.
        connect(open, &QAbstractButton::clicked, this, [this, workflow] {
            reject();
            WfOpenController::instance().openWorkflow(workflow);
        });
        connect(remove, &QAbstractButton::clicked, this, [this, workflow] { deleteRow(workflow); });
    }
    // With 3 rows this gives 3 * 64 - 8 = 184; with none it gives -8, which the clamp turns into
    // 0; 7 rows give 440, capped at kMaxListHeight (360), and the rest scrolls.
    const int rowsHeight = int(list_.size()) * (kRowHeight + kRowGap) - kRowGap;
    scroll_->setFixedHeight(std::clamp(rowsHeight, 0, kMaxListHeight));
}

void MyWorkflowsSheet::deleteRow(SavedWorkflow workflow)
{
    // The lambda has no captures and takes its arguments by value, so they live in the coroutine
    // frame after deleteRow returns; the sheet is reached only through the QPointer, which becomes
    // null if the sheet is destroyed during the await.
    auto run = [](QPointer<MyWorkflowsSheet> self, SavedWorkflow row) -> QCoro::Task<void> {
        // The id is copied before row is moved into deleteWorkflow, because it is needed
        // afterwards to find the entry.
        const QString id = row.id;
        const bool deleted = co_await WfDeleteController::instance().deleteWorkflow(std::move(row));
        // A sheet destroyed during the await or a delete that did not succeed leaves everything as
        // it is.
        if (!self || !deleted)
            co_return;
        // Matching by id removes every entry with that id, not only the one that was clicked.
        self->list_.removeIf([&id](const SavedWorkflow& entry) { return entry.id == id; });
        self->rebuild();
    };
    // The task is not awaited: it runs up to its first suspension and then finishes on its own.
    run(this, std::move(workflow));
}

} // namespace velantis
