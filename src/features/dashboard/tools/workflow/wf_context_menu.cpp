/*
 * The canvas's right-click menu is a widget over the whole parent window, with a fixed 200 px box
 * of four rows placed at the click point and kept inside the window. rowRect lays out the rows
 * from the constants, adding a divider gap before the run row; rowAt hit-tests against it, and
 * paintEvent draws from it. Choosing an entry or dismissing the menu hides it and schedules its
 * deletion.
 */
#include "features/dashboard/tools/workflow/wf_context_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "ui/overlay_layer.h"

namespace velantis {

namespace {

constexpr int kWidth = 200;
constexpr int kRowHeight = 40;
constexpr int kDividerHeight = 9;
constexpr int kPadding = 6;
// The index of the "run" entry in entries(). The divider gap sits just above this row.
constexpr int kRunRow = 3;

} // namespace

const QList<WfContextMenu::Entry>& WfContextMenu::entries()
{
    // The order here fixes each row's position. The "run" entry must stay at index kRunRow for the
    // divider and its disabled look to land on it.
    static const QList<Entry> all{
        {QStringLiteral("📝"), QStringLiteral("Thêm Prompt"), QStringLiteral("text_prompt")},
        {QStringLiteral("🖼️"), QStringLiteral("Thêm Ảnh"), QStringLiteral("upload_clothing")},
        {QStringLiteral("🎬"), QStringLiteral("Tạo Video"), QStringLiteral("gen_video")},
        {QStringLiteral("▶️"), QStringLiteral("Chạy Workflow"), QStringLiteral("run")},
    };
    return all;
}

WfContextMenu::WfContextMenu(QWidget* anyWidget, QPoint globalPos, bool runEnabled)
    : QWidget(anyWidget->window()), runEnabled_(runEnabled)
{
    setObjectName(QStringLiteral("wfContextMenu"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    // The box is 2 × 6 + 4 × 40 + 9 = 181 px tall.
    const int height = 2 * kPadding + 4 * kRowHeight + kDividerHeight;
    QPoint at = window->mapFromGlobal(globalPos);
    // Kept inside the window.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - kWidth)));
    at.setY(std::clamp(at.y(), 0, std::max(0, window->height() - height)));
    menu_ = QRect(at, QSize(kWidth, height));
    hide();
}

void WfContextMenu::open()
{
    show();
    // The widget is shown before OverlayLayer::place and then takes focus, so keystrokes such as
    // Escape reach keyPressEvent.
    OverlayLayer::place(this, OverlayLayer::Level::Dialog);
    setFocus(Qt::PopupFocusReason);
}

QRect WfContextMenu::rowRect(int index) const
{
    // Rows 0 to 2 start at top + 6 + 40·i; the run row starts 9 px lower, at top + 6 + 120 + 9 =
    // top + 135.
    const int top = menu_.top() + kPadding + index * kRowHeight + (index >= kRunRow ? kDividerHeight : 0);
    return QRect(menu_.left(), top, kWidth, kRowHeight);
}

int WfContextMenu::rowAt(QPoint point) const
{
    for (int i = 0; i < entries().size(); ++i) {
        if (rowRect(i).contains(point))
            return i;
    }
    return -1;
}

void WfContextMenu::choose(const QString& value)
{
    // A click on the disabled run entry does nothing, and the menu stays open.
    if (value == QLatin1String("run") && !runEnabled_)
        return;
    hide();
    // deleteLater only deletes once control returns to the event loop, so slots connected to
    // chosen() can still use the menu.
    deleteLater();
    emit chosen(value);
}

void WfContextMenu::dismiss()
{
    hide();
    deleteLater();
}

void WfContextMenu::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A press outside the box closes the menu. A press inside it that lands on padding or on the
    // divider gap (rowAt gives −1) does nothing.
    if (!menu_.contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        choose(entries()[row].value);
}

void WfContextMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != hovered_) {
        hovered_ = row;
        // The repaint covers the box grown by 2 px so its antialiased edge is redrawn as well.
        update(menu_.adjusted(-2, -2, 2, 2));
    }
}

void WfContextMenu::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape)
        dismiss();
}

void WfContextMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(menu_).adjusted(0.5, 0.5, -0.5, -0.5);
    // There are four shadow layers at alpha 10, each grown by one more pixel and shifted 2 px
    // down. Where they overlap the shadow is darker, so it fades outward.
    for (int i = 4; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(box.translated(0, 2).adjusted(-i, -i, i, i), 10 + i, 10 + i);
    }
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::kBorder), 1));
    painter.drawRoundedRect(box, 10, 10);

    QFont emojiFont = font();
    emojiFont.setPixelSize(16);
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    for (int i = 0; i < entries().size(); ++i) {
        const Entry& entry = entries()[i];
        const QRect row = rowRect(i);
        const bool enabled = entry.value != QLatin1String("run") || runEnabled_;
        // Only an enabled row gets the hover highlight.
        if (i == hovered_ && enabled)
            painter.fillRect(row.adjusted(4, 0, -4, 0), QColor(0, 0, 0, 10));
        painter.setFont(emojiFont);
        painter.setPen(QColor::fromRgba(AppTheme::kText));
        painter.drawText(QRect(row.left() + 14, row.top(), 26, row.height()), Qt::AlignCenter, entry.emoji);
        painter.setFont(labelFont);
        QRgb color = AppTheme::kText;
        if (entry.value == QLatin1String("run"))
            color = runEnabled_ ? AppTheme::kSecondary : 0xFF7A7A7A;
        painter.setPen(QColor::fromRgba(color));
        painter.drawText(QRect(row.left() + 48, row.top(), row.width() - 56, row.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, entry.label);
    }
    // The 1 px divider sits in the middle of the 9 px gap above the run row, 5 px above that row's
    // top.
    const int divider = rowRect(kRunRow).top() - kDividerHeight / 2 - 1;
    painter.fillRect(QRect(menu_.left() + 8, divider, kWidth - 16, 1), QColor::fromRgba(AppTheme::kBorder));
}

} // namespace velantis
