// The upload node's gallery grid over a real gallery folder: its loading, empty and failed looks, two
// square columns newest first, thumbnails only for the cells in view (also among ten thousand files),
// and the bytes of a tapped file.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/library/image_gallery_service.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/upload_gallery_grid.h"
#include "platform/paths.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_root.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/apply_theme.h"
#include "ui/gallery_thumbnails.h"
#include "ui/virtual_grid.h"

namespace velantis::test {
namespace {

constexpr int kTimeout = kWaitMs;
constexpr qint64 kFirstMs = 1'700'000'000'000;

// A picture with something to crop: a diagonal gradient from `color` with a white disc off-centre.
QByteArray picture(const QColor& color, const QSize& size = {300, 400})
{
    // Draws into an RGB32 image and encodes it as JPEG at quality 90 in memory, so files written
    // with the default "_tryon.jpg" suffix carry real JPEG bytes.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fade(0, 0, size.width(), size.height());
    fade.setColorAt(0, color.lighter(130));
    fade.setColorAt(1, color.darker(140));
    painter.fillRect(image.rect(), fade);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    // The disc sits at 35 % across and 40 % down, with a radius of one fifth of the width: for the
    // default 300 x 400 that is centre (105, 160), radius 60.
    painter.drawEllipse(QPointF(size.width() * 0.35, size.height() * 0.4), size.width() / 5.0,
                        size.width() / 5.0);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// Each test builds a window with a flexible canvas and a fixed 248-wide column, then open() puts
// the grid into that column; `handed` collects the bytes given to the pick callback and `refused`
// the texts given to the refusal callback.
class UploadGalleryGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is applied before any widget is made so the grid is built with its light look;
        // TearDown clears the style sheet again.
        applyTheme(*qApp, AppTheme::lightTheme());
        // A page with the property panel's 248-wide column on the right.
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* canvas = new QWidget(&window);
        canvas->setAutoFillBackground(true);
        canvas->setPalette(QPalette(QColor(0xF0, 0xED, 0xE6)));
        row->addWidget(canvas, 1);
        column = new QWidget(&window);
        column->setFixedWidth(248);
        column->setAutoFillBackground(true);
        column->setPalette(QPalette(Qt::white));
        columnLayout = new QVBoxLayout(column);
        // With 14 px margins on both sides, the grid gets at most 248 - 28 = 220 px of width.
        columnLayout->setContentsMargins(14, 14, 14, 14);
        columnLayout->setSpacing(8);
        auto* title = new QLabel(QStringLiteral("Thư viện"), column);
        columnLayout->addWidget(title);
        columnLayout->addStretch(1);
        row->addWidget(column);
        window.resize(1280, 720);
        window.show();
        // An ASSERT in SetUp ends the test at once if the window never becomes exposed, so later
        // pixel checks never run on an unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    }
    void TearDown() override
    {
        // `grid` is a QPointer, so it is null once a test has already deleted the grid, and
        // deleting null does nothing.
        delete grid;
        qApp->setStyleSheet(QString());
    }

    static QString folder() { return Paths::documentsDir() + QStringLiteral("/velantis_images"); }
    // Stores `bytes` as the gallery file made `index` seconds after the first.
    static QString store(int index, const QByteArray& bytes,
                         const QString& suffix = QStringLiteral("_tryon.jpg"))
    {
        // Made on every call, so the first store also creates the folder.
        QDir().mkpath(folder());
        // The name is a millisecond stamp plus the suffix: index 0 gives kFirstMs, index 1 gives
        // kFirstMs + 1000, so a higher index is the newer file.
        const QString path = folder() + u'/' + QString::number(kFirstMs + index * 1000LL) + suffix;
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    void open()
    {
        // The grid is parented to the column, so it would also be destroyed with the window.
        grid = new UploadGalleryGrid([this](const QByteArray& bytes) { handed.append(bytes); }, column,
                                     [this](const QString& text) { refused.append(text); });
        // Index 1 places the grid below the title and above the stretch.
        columnLayout->insertWidget(1, grid);
        // A listing that fails at once shows no spinner at all.
        if (grid->isLoading()) {
            loadingSeen = true;
            EXPECT_EQ(grid->height(), 120);
            EXPECT_TRUE(grid->findChild<QWidget*>(QStringLiteral("galleryGridLoading"))->isVisibleTo(grid));
        }
        // processEvents after the wait lets the layout apply the grid's final height before any
        // geometry is measured.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !grid->isLoading(); }, kTimeout));
        QApplication::processEvents();
    }
    // The indexes whose cells lie (partly) in the grid's view.
    QList<int> inView() const
    {
        // The view rectangle starts at the scroll bar value and has the viewport's size, so it is
        // in the same content coordinates as the cell geometries it is compared with.
        const QRect view(QPoint(0, grid->grid()->verticalScrollBar()->value()),
                         grid->grid()->viewport()->size());
        QList<int> indexes;
        // Only cells that have been built are examined, so an unbuilt cell never counts as in
        // view.
        for (int index : grid->grid()->builtIndexes())
            if (grid->grid()->cell(index)->geometry().intersects(view))
                indexes.append(index);
        return indexes;
    }
    // Every cell in view shows its picture (or its broken-picture glyph).
    bool cellsInViewDrawn() const
    {
        const QList<int> indexes = inView();
        for (int index : indexes) {
            const QString path = grid->files().at(index);
            // A cell counts as drawn once its thumbnail is cached or its file is marked
            // undrawable, which covers the broken-picture case.
            if (grid->thumbnails()->cached(path).isNull() && !grid->thumbnails()->isUndrawable(path))
                return false;
        }
        // An empty view returns false, so waits on this cannot pass before any cell exists.
        return !indexes.isEmpty();
    }
    // Runs until a full paint of the grid asks for no thumbnail and none is being decoded: nothing more
    // comes until the view changes.
    void settle() const
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // The synchronous repaint makes the grid ask for thumbnails on every poll; the
                // wait ends only when a full paint leaves none pending.
                grid->grid()->viewport()->repaint();
                return grid->thumbnails()->pendingCount() == 0;
            },
            kTimeout));
    }
    QImage drawnGrid() const
    {
        QApplication::processEvents();
        return grid->grab().toImage();
    }
    QRect cellRect(int index) const
    {
        QWidget* cell = grid->grid()->cell(index);
        // The rectangle is mapped into grid coordinates to match drawnGrid's image; a missing cell
        // gives an empty QRect.
        return cell ? QRect(cell->mapTo(grid, QPoint(0, 0)), cell->size()) : QRect();
    }

    // Declared first, so it is destroyed after the window and the grid.
    TempRoot root;
    QWidget window;
    QWidget* column = nullptr;
    QVBoxLayout* columnLayout = nullptr;
    QPointer<UploadGalleryGrid> grid;
    QList<QByteArray> handed;
    QStringList refused;
    bool loadingSeen = false;
};

TEST_F(UploadGalleryGridTest, AnEmptyMissingOrUnlistableGalleryShowsTheEmptyLook)
{
    struct Case {
        const char* name;
        std::function<void(const QString& documents)> setUp;
        bool failure;
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, false},
        {"no pictures",
         [](const QString&) {
             // A text file and a file whose suffix is upper-case ".JPG" are both expected to
             // produce no listed file.
             store(0, "notes", QStringLiteral("_notes.txt"));
             store(1, solidPng({20, 20}), QStringLiteral("_upper.JPG"));
         },
         false},
        {"unlistable",
         [](const QString& documents) {
             // A file where the documents folder should be: the gallery folder cannot be made.
             QFile blocker(documents + QStringLiteral("_file"));
             // The blocker stays open while this lambda runs; only its path is used as the
             // documents folder.
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             Paths::setOverride(Paths::Kind::Documents, blocker.fileName());
         },
         true},
    };
    const QString documents = Paths::documentsDir();
    for (const Case& c : cases) {
        // Clears the service's state between cases so one case's listing cannot carry over into
        // the next.
        ImageGalleryService::instance().resetForTests();
        Paths::setOverride(Paths::Kind::Documents, documents);
        c.setUp(documents);
        // Created before open() so it records the load error logged while listing.
        DebugConsole console;
        open();
        EXPECT_TRUE(grid->files().isEmpty()) << c.name;
        EXPECT_EQ(grid->height(), 100) << c.name;
        EXPECT_FALSE(grid->grid()->isVisible()) << c.name;
        const QStringList failures = console.lines().filter(QStringLiteral("Gallery load error: "));
        // Only the failure case logs exactly one "Gallery load error: " line; the others log none.
        EXPECT_EQ(failures.size(), c.failure ? 1 : 0) << c.name << console.lines().join('\n').toStdString();

        const QImage drawn = drawnGrid();
        // At y 50, x 6 is the empty look's fill and x 0 its border colour.
        EXPECT_EQ(drawn.pixelColor(6, 50).rgb(), QColor(0xF7, 0xF5, 0xF1).rgb()) << c.name;
        EXPECT_EQ(drawn.pixelColor(0, 50).rgb(), QColor(0xE8, 0xE4, 0xDD).rgb()) << c.name;
        // The grey glyph above the grey line of text, both centred.
        int greyAbove = 0, greyBelow = 0;
        // Counts pixels darker than grey 190 in a 100 px strip around the centre, split at y 56
        // into glyph (above) and text (below).
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = drawn.width() / 2 - 50; x < drawn.width() / 2 + 50; ++x)
                if (qGray(drawn.pixel(x, y)) < 190)
                    ++(y < 56 ? greyAbove : greyBelow);
        EXPECT_GT(greyAbove, 40) << c.name;
        EXPECT_GT(greyBelow, 20) << c.name;
        if (!c.failure) {
            EXPECT_TRUE(saveScreenshot(window.grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                                       QStringLiteral("workflow_gallery_grid_empty_1280x720")));
        }
        // Deleted per case so the next open() builds a fresh grid; the QPointer is then null for
        // TearDown.
        delete grid;
    }
}

TEST_F(UploadGalleryGridTest, PicturesShowInTwoSquareColumnsNewestFirst)
{
    const QList<QColor> colors{QColor(0xC0, 0x39, 0x2B), QColor(0x27, 0xAE, 0x60), QColor(0x29, 0x80, 0xB9),
                               QColor(0x8E, 0x44, 0xAD), QColor(0xF3, 0x9C, 0x12)};
    QStringList stored;
    for (int i = 0; i < colors.size(); ++i)
        stored.prepend(store(i, solidPng({90, 160}, colors[i]), QStringLiteral("_tryon.png")));
    open();
    EXPECT_TRUE(loadingSeen);
    ASSERT_EQ(grid->files(), stored);
    // 240 is the height the grid takes when it shows pictures, compared with 100 for the empty
    // look and 120 while loading.
    EXPECT_EQ(grid->height(), 240);
    EXPECT_TRUE(grid->grid()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return cellsInViewDrawn(); }, kTimeout));

    const QRect first = cellRect(0);
    EXPECT_EQ(first.width(), first.height());
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    // Cells are square and sit 6 px apart both across and down.
    EXPECT_EQ(cellRect(1), first.translated(first.width() + 6, 0));
    EXPECT_EQ(cellRect(2), first.translated(0, first.height() + 6));
    EXPECT_EQ(cellRect(3), first.translated(first.width() + 6, first.height() + 6));
    EXPECT_GE(cellRect(1).right(), grid->width() - 12) << "the two columns fill the width";
    // The 240 px view holds two full rows, and the top of the third row, holding cell 4, is also
    // in view.
    EXPECT_EQ(inView(), (QList<int>{0, 1, 2, 3, 4})) << "the third row shows its top";

    const QImage drawn = drawnGrid();
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(drawn.pixelColor(cellRect(index).center()).rgb(), colors[colors.size() - 1 - index].rgb())
            << index;
    // The 1 px border around the picture, and the rounded corner outside it.
    EXPECT_EQ(drawn.pixelColor(first.left(), first.center().y()).rgb(), QColor(0xE8, 0xE4, 0xDD).rgb());
    // Two pixels in from the left edge, past the 1 px border, the picture's own colour shows.
    EXPECT_EQ(drawn.pixelColor(first.left() + 2, first.center().y()).rgb(), colors.last().rgb());
    EXPECT_NE(drawn.pixelColor(first.left() + 1, first.top() + 1).rgb(), colors.last().rgb());
}

TEST_F(UploadGalleryGridTest, AFileThatIsNoPictureShowsTheBrokenImageGlyph)
{
    store(0, solidPng({60, 60}, Qt::darkCyan));
    // Stored with the later index, so the broken file is the newest and comes first in the list.
    const QString broken = store(1, QByteArray("not a picture").repeated(10));
    open();
    ASSERT_EQ(grid->files().first(), broken);
    ASSERT_TRUE(QTest::qWaitFor([this] { return cellsInViewDrawn(); }, kTimeout));
    EXPECT_TRUE(grid->thumbnails()->isUndrawable(broken));
    const QImage drawn = drawnGrid();
    const QRect cell = cellRect(0);
    EXPECT_EQ(drawn.pixelColor(cell.center().x(), cell.top() + 8).rgb(), QColor(0xF5, 0xF3, 0xEF).rgb());
    int glyph = 0;
    // A 20 x 20 square around the cell centre must hold more than 20 pixels darker than grey 180,
    // which is the glyph.
    for (int y = cell.center().y() - 10; y < cell.center().y() + 10; ++y)
        for (int x = cell.center().x() - 10; x < cell.center().x() + 10; ++x)
            glyph += qGray(drawn.pixel(x, y)) < 180 ? 1 : 0;
    EXPECT_GT(glyph, 20);
}

TEST_F(UploadGalleryGridTest, TenThousandFilesDecodeOnlyTheCellsInView)
{
    const QByteArray bytes = solidPng({64, 64}, QColor(0x5D, 0x8A, 0xA8));
    QDir().mkpath(folder());
    for (int i = 0; i < 10'000; ++i) {
        // Unlike store(), the names here step by 1 ms, which still gives 10,000 distinct names.
        QFile file(folder() + u'/' + QString::number(kFirstMs + i) + QStringLiteral("_tryon.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    open();
    ASSERT_EQ(grid->files().size(), 10'000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return cellsInViewDrawn(); }, kTimeout));
    // Waits until no decode is in flight, so the cache holds only what the current view asked for.
    settle();
    // Scans all 10,000 files and returns the indexes whose thumbnail is cached, in ascending
    // order.
    const auto decoded = [this] {
        QList<int> indexes;
        for (int index = 0; index < grid->files().size(); ++index)
            if (!grid->thumbnails()->cached(grid->files().at(index)).isNull())
                indexes.append(index);
        return indexes;
    };
    const QList<int> top = inView();
    EXPECT_EQ(decoded(), top);
    // Cells are built only near the view, never for the whole list.
    EXPECT_LE(grid->grid()->builtIndexes().size(), 8) << "cells only near the view";

    QScrollBar* bar = grid->grid()->verticalScrollBar();
    // Jumping straight to the bottom skips every row in between, so none of them is built or
    // decoded.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(QTest::qWaitFor([this] { return cellsInViewDrawn(); }, kTimeout));
    settle();
    const QList<int> bottom = inView();
    EXPECT_TRUE(bottom.contains(9'999));
    // The top thumbnails stay cached after scrolling, the bottom ones are added, and nothing from
    // the middle is.
    EXPECT_EQ(decoded(), top + bottom);
}

TEST_F(UploadGalleryGridTest, ATapHandsOverTheFileBytesAndRefusesAnUnreadableFile)
{
    const QByteArray older = picture(QColor(0x2E, 0x86, 0xC1));
    const QByteArray newer = picture(QColor(0xCB, 0x43, 0x35));
    store(0, older);
    // `newer` gets the higher index, so it is cell 0 and `older` is cell 1.
    store(1, newer);
    open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return cellsInViewDrawn(); }, kTimeout));
    QTest::mouseClick(grid->grid()->cell(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !handed.isEmpty(); }, kTimeout));
    // The pick callback receives the file's raw bytes, exactly as they were stored.
    EXPECT_EQ(handed, QList<QByteArray>{older});

    // Gone from the disk since it was listed.
    DebugConsole console;
    // Removing the newest file after it was listed makes the next tap's read fail.
    ASSERT_TRUE(QFile::remove(grid->files().first()));
    QTest::mouseClick(grid->grid()->cell(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !console.lines().filter(QStringLiteral("Gallery select error: ")).isEmpty(); },
        kTimeout));
    EXPECT_EQ(handed.size(), 1);
    // The refusal text names the file's extension, here .jpg.
    EXPECT_EQ(refused, QStringList{QStringLiteral("Không thể đọc file ảnh .jpg")});

    // A grid gone before the file has been read hands nothing over.
    auto reading = grid->select(grid->files().at(1));
    delete grid;
    runTask(std::move(reading));
    EXPECT_EQ(handed.size(), 1);
}

TEST_F(UploadGalleryGridTest, Screenshot)
{
    const QList<QColor> colors{QColor(0xC0, 0x39, 0x2B), QColor(0x27, 0xAE, 0x60), QColor(0x29, 0x80, 0xB9),
                               QColor(0x8E, 0x44, 0xAD), QColor(0xF3, 0x9C, 0x12), QColor(0x16, 0xA0, 0x85)};
    for (int i = 0; i < colors.size(); ++i)
        store(i, picture(colors[i], i % 2 ? QSize(400, 300) : QSize(300, 400)));
    // The undecodable file has the highest index, so it is the newest and shows first with the
    // broken glyph.
    store(int(colors.size()), QByteArray("broken").repeated(20));
    open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return cellsInViewDrawn(); }, kTimeout));
    EXPECT_TRUE(saveScreenshot(window.grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("workflow_gallery_grid_1280x720")));
}

} // namespace
} // namespace velantis::test
