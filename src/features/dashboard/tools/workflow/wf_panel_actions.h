#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace velantis {

class WfNode;
class WorkflowBuilderScreenState;

// The property panel's actions that wait: AI expansion of a prompt and choosing a picture file. Each
// writes its result into the node it started for (held by its pointer), whether that node is still
// selected, still in the graph or the screen still shown, then tells the process-wide graph. Messages
// go to the screen only while it lives. UI thread only.
class WfPanelActions final {
public:
    WfPanelActions() = delete;

    // The extensions the file dialog offers, and those stored as they are read.
    static QStringList imageExtensions();
    static QStringList keptExtensions();

    // Expands the text under `key` with the chat service ("video" for a gen_video node, "image" for
    // any other). An empty text only shows its message. One request per node and key at a time (a
    // call while one waits does nothing). The answer replaces the text only while the node still holds
    // the text that was sent: what the user typed meanwhile is kept and the answer dropped, with a
    // message. The graph is told when the request ends, whatever its outcome.
    static QCoro::Task<void> aiExpandPrompt(QPointer<WorkflowBuilderScreenState> screen,
                                            std::shared_ptr<WfNode> node, QString key);
    // Whether an expansion of `key` of `node` waits for its answer.
    static bool isExpanding(const WfNode& node, const QString& key);
    // Lets the user choose a picture file for an upload node. A file larger than the workflow's
    // picture cap is refused before it is read; it is read off the UI thread, and a file that is not
    // JPEG or PNG is converted to JPEG off the UI thread. A file that cannot be read, does not decode
    // as a picture or cannot be converted is refused with a red message naming its extension, and the
    // node keeps what it held. While an open loads, no dialog opens, and a file chosen when one has
    // begun meanwhile is dropped; the screen says why.
    static QCoro::Task<void> pickImageForNode(QPointer<WorkflowBuilderScreenState> screen,
                                              std::shared_ptr<WfNode> node);

    // Shows `text` as a refused pick: the red message bar of the dashboard's pickers.
    static void refusePick(const QPointer<WorkflowBuilderScreenState>& screen, const QString& text);

    // The printed form of a failure with its first "Exception: " taken out.
    static QString failureText(const std::exception_ptr& error);
};

} // namespace velantis
