#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace velantis {

class Chip;
class PhotoLibraryTool;
class VirtualGrid;

// The stock-photo library tab: title, search field, category chips, the count line and the result
// area (spinner, "Không tìm thấy ảnh" or the grid of photo cards, 4 columns). It shows the tool's
// fields and hands the user's acts to the tool; made anew on each entry of the tab, which loads the
// first page when nothing is loaded yet.
class PhotoLibraryPanel final : public QWidget {
    Q_OBJECT
public:
    explicit PhotoLibraryPanel(PhotoLibraryTool& tool, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QList<Chip*> chips() const { return chips_; }
    QLabel* countLabel() const { return count_; }
    QStackedWidget* results() const { return results_; }
    VirtualGrid* grid() const { return grid_; }

    // Asks for the next page when the grid is scrolled close to its end.
    void checkNearEnd();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void syncChips();
    void syncGrid();
    QWidget* makeCell(int index, QWidget* parent);

    PhotoLibraryTool& tool_;
    QLineEdit* search_;
    QHBoxLayout* chipRow_;
    QList<Chip*> chips_;
    QLabel* count_;
    QStackedWidget* results_;
    VirtualGrid* grid_;
    int shownPhotos_ = 0;
    QString shownFirstId_;
    bool restored_ = false;
};

} // namespace velantis
