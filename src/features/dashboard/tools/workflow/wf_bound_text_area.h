#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <functional>
#include <memory>

namespace velantis {

class WfNode;
class WfState;

// A text field of the property panel bound to one text setting of a node: made for that node and key
// (its object name is uid + "_" + key), it starts with the stored text and writes its whole text under
// the key on every change, then tells the graph. Four lines high, `hint` while empty. sync() shows a
// stored text that changed elsewhere (an AI expansion) and leaves the field alone otherwise, so typing
// keeps its caret and focus through every sync. While `refusesEdits` says so (it tells the user why),
// a change is put back at once and nothing is written; the field keeps its focus and caret. UI thread
// only.
class WfBoundTextArea final : public QPlainTextEdit {
    Q_OBJECT
public:
    WfBoundTextArea(std::shared_ptr<WfNode> node, QString key, const QString& hint, WfState& graph,
                    std::function<bool()> refusesEdits, QWidget* parent = nullptr);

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
    std::function<bool()> refusesEdits_;
    bool showing_ = false;
    // Set while a refused change is being answered: the field puts it back itself.
    bool refusing_ = false;
};

} // namespace velantis
