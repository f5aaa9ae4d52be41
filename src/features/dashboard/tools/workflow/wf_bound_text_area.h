#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <memory>

namespace velantis {

class WfEditGate;
class WfNode;
class WfState;

// A text field of the property panel bound to one text setting of a node: made for that node and key
// (its object name is uid + "_" + key), it starts with the stored text and writes its whole text under
// the key on every change, then tells the graph. Four lines high, `hint` while empty. sync() shows a
// stored text that changed elsewhere (an AI expansion) and leaves the field alone otherwise, so typing
// keeps its caret and focus through every sync. While `gate` refuses edits, a change is put back at
// once and nothing is written, then the gate says why; the field keeps its focus and caret. UI thread
// only.
class WfBoundTextArea final : public QPlainTextEdit {
    Q_OBJECT
public:
    WfBoundTextArea(std::shared_ptr<WfNode> node, QString key, const QString& hint, WfState& graph,
                    WfEditGate& gate, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    void sync();

    // The node's text under `key`; "" when absent.
    static QString storedText(const WfNode& node, const QString& key);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void edited();
    // Turns the field's text back into `stored`, replacing only the part that differs.
    void putBack(const QString& stored);

    std::shared_ptr<WfNode> node_;
    QString key_;
    WfState& graph_;
    WfEditGate& gate_;
    bool showing_ = false;
};

} // namespace velantis
