#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <optional>

#include "features/dashboard/tools/one_click_services.h"
#include "ui/screen_state.h"

class QLabel;

namespace velantis {

class PtsAiScreen;
class PtsAiWorkspace;
class PtsCategoryTab;
class PtsToolCard;
class PtsToolGrid;
struct PtsTool;

// The photo-tool catalogue's state: the selected category tab, the open tool and the card under the
// pointer. It starts on "all" with nothing open. Opening a tool puts a fresh workspace in the
// catalogue's place; its back action drops it and shows the catalogue with the same tab. Prices are
// read at every sync and again when the remote prices change. UI thread only.
class PtsAiScreenState final : public ScreenState {
    Q_OBJECT
public:
    PtsAiScreenState(PtsAiScreen* screen, OneClickServices services);

    QString selectedCategory = QStringLiteral("all");
    std::optional<QString> selectedToolId;
    std::optional<QString> hoveredToolId;

    QList<const PtsTool*> filteredTools() const;
    void selectCategory(const QString& id);
    void openTool(const QString& id);
    void closeTool();
    void setHovered(const QString& id, bool inside);

    PtsAiWorkspace* workspace() const { return workspace_; }
    QWidget* catalogue() const { return catalogue_; }
    PtsToolCard* card(const QString& id) const { return cards_.value(id); }
    PtsCategoryTab* tab(const QString& id) const { return tabs_.value(id); }
    QLabel* subtitle() const { return subtitle_; }

protected:
    void sync() override;

private:
    void build();
    QWidget* buildTopBar();
    QWidget* buildCategoryTabs();

    PtsAiScreen* screen_;
    OneClickServices services_;
    QWidget* catalogue_ = nullptr;
    QLabel* subtitle_ = nullptr;
    PtsToolGrid* grid_ = nullptr;
    QMap<QString, PtsToolCard*> cards_;
    QMap<QString, PtsCategoryTab*> tabs_;
    QPointer<PtsAiWorkspace> workspace_;
};

} // namespace velantis
