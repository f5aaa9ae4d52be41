#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace velantis {

class WfState;

// What the run-options sheet offers for the graph as it is now; the editor draws it and starts the
// chosen run through start().
class WfRunOptions final {
public:
    enum class Action {
        runAll,
        continueSkippingDone,
        runFromSelected,
    };

    struct Option {
        Action action;
        QColor color;
        // Material icon name.
        QString icon;
        QString title;
        QString subtitle;
    };

    // nullopt while a run is going or when the graph has no nodes: no sheet opens then.
    static std::optional<WfRunOptions> forGraph(const WfState& graph, bool running,
                                                const std::optional<QString>& selectedUid);

    static QString title();
    static QString cancelText();
    // Starts the chosen run without waiting for it.
    static void start(Action action, const std::optional<QString>& selectedUid);

    QString countLine() const;

    // Process and ai nodes that hold bytes, and all process and ai nodes.
    int withResult = 0;
    int resultCapable = 0;
    QList<Option> options;
};

} // namespace velantis
