#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/modal_dialog.h"

namespace velantis {

// The workflow guide: ten illustrated sections of fixed text in a scrolling card at most 700 wide,
// 40 from the window's edges. Lines that start with "[" are set in the system's fixed-pitch font so
// that the pipeline diagrams keep their columns; an empty line is a small gap; an illustration that
// cannot be loaded takes no space. Closed by its close button or a tap outside.
class WfGuideDialog final : public ModalDialog {
    Q_OBJECT
public:
    struct GuideSection {
        QString icon;
        QString title;
        QColor color;
        QStringList lines;
        // Relative to the assets folder; "" for none.
        QString image;
    };

    explicit WfGuideDialog(QWidget* parent);

    static const QList<GuideSection>& sections();
    static bool isDiagramLine(const QString& line);
};

} // namespace velantis
