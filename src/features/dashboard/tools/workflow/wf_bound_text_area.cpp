#include "features/dashboard/tools/workflow/wf_bound_text_area.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_edit_gate.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

constexpr int kLines = 4;
constexpr int kDocumentMargin = 2;

} // namespace

WfBoundTextArea::WfBoundTextArea(std::shared_ptr<WfNode> node, QString key, const QString& hint,
                                 WfState& graph, WfEditGate& gate, QWidget* parent)
    : QPlainTextEdit(parent), node_(std::move(node)), key_(std::move(key)), graph_(graph), gate_(gate)
{
    setObjectName(node_->uid + QLatin1Char('_') + key_);
    TextStyles::apply(this, 12, QFont::Normal, QColor::fromRgba(AppTheme::kText));
    setPlaceholderText(hint);
    setTabChangesFocus(true);
    // The lines wrap at the field's width, long words too, so nothing ever lies beside the view: a
    // horizontal bar would only cover the last line.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(this);
    setPlainText(storedText(*node_, key_));
    document()->setDocumentMargin(kDocumentMargin);
    // The theme's padding and border around the lines; a focused field trades padding for border.
    const int frame = 2 * (AppTheme::kInputPaddingVertical + AppTheme::kInputBorderWidth);
    setFixedHeight(kLines * fontMetrics().lineSpacing() + 2 * kDocumentMargin + frame + 2);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { edited(); });
}

QString WfBoundTextArea::storedText(const WfNode& node, const QString& key)
{
    return node.config.value(key).toString();
}

void WfBoundTextArea::sync()
{
    const QString stored = storedText(*node_, key_);
    if (stored == toPlainText())
        return;
    showing_ = true;
    setPlainText(stored);
    moveCursor(QTextCursor::End);
    showing_ = false;
}

void WfBoundTextArea::edited()
{
    if (showing_)
        return;
    if (gate_.refusesEdits()) {
        // Put back before the gate speaks: the screen it shows again then finds the stored text here,
        // and sync() leaves the caret where the refused change began.
        putBack(storedText(*node_, key_));
        gate_.sayEditsRefused();
        return;
    }
    node_->config.insert(key_, toPlainText());
    graph_.notifyNodeChanged();
}

void WfBoundTextArea::putBack(const QString& stored)
{
    const QString shown = toPlainText();
    qsizetype head = 0;
    const qsizetype shorter = std::min(shown.size(), stored.size());
    while (head < shorter && shown[head] == stored[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && shown[shown.size() - 1 - tail] == stored[stored.size() - 1 - tail])
        ++tail;
    showing_ = true;
    QTextCursor cursor(document());
    // One undo step with the change it answers: undoing it never brings the refused text back.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(int(head));
    cursor.setPosition(int(shown.size() - tail), QTextCursor::KeepAnchor);
    cursor.insertText(stored.mid(head, stored.size() - tail - head));
    cursor.endEditBlock();
    showing_ = false;
    // The caret stays where the refused change began, as if the key had not been pressed.
    QTextCursor caret = textCursor();
    caret.setPosition(int(stored.size() - tail));
    setTextCursor(caret);
}

void WfBoundTextArea::wheelEvent(QWheelEvent* event)
{
    // A field with nothing to scroll leaves the wheel to the panel around it.
    if (verticalScrollBar()->maximum() == 0) {
        event->ignore();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

void WfBoundTextArea::resizeEvent(QResizeEvent* event)
{
    // The side bar that comes with a long text narrows the lines after the caret was brought into view:
    // the re-wrapped lines would push it half out. A caret that showed whole keeps showing whole.
    const QRect caret = cursorRect();
    const bool caretShown = caret.top() >= 0 && caret.bottom() <= viewport()->rect().bottom();
    QPlainTextEdit::resizeEvent(event);
    if (caretShown)
        ensureCursorVisible();
}

} // namespace velantis
