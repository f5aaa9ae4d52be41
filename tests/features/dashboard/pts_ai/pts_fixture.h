#pragma once

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include "features/dashboard/one_click/one_click_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/pts_ai/pts_ai_screen.h"
#include "features/dashboard/tools/pts_ai/pts_ai_screen_state.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace.h"
#include "features/dashboard/tools/pts_ai/pts_ai_workspace_state.h"
#include "features/dashboard/tools/pts_ai/pts_canvas.h"
#include "features/dashboard/tools/pts_ai/pts_sidebar.h"
#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/wait_bound.h"
#include "ui/look_transition.h"
#include "ui/snack_bar.h"

namespace velantis::test {

// The dashboard at 1280 × 720 on its photo-tool tab, served by the one-click fake, with scripted
// file dialogs and a folder for photo files.
class PtsFixture : public OneClickFixture {
protected:
    void SetUp() override
    {
        OneClickFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        open(true, QSize(1280, 720));
        state().showTab(ToolTab::ptsAi);
        settle();
    }

    PtsAiScreenState& catalogue() const { return *find<PtsAiScreen>(QStringLiteral("ptsAiScreen"))->state(); }

    PtsAiWorkspaceState& openTool(const QString& id)
    {
        catalogue().openTool(id);
        settle();
        return *catalogue().workspace()->state();
    }

    // The page whose widgets show `workspace`.
    static PtsAiWorkspace& page(PtsAiWorkspaceState& workspace)
    {
        return *qobject_cast<PtsAiWorkspace*>(workspace.parent());
    }

    // A picture of two halves (left `left`, right `right`) of `size`, encoded as `format`.
    static QByteArray picture(const QSize& size, const QColor& left, const QColor& right,
                              const char* format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(left);
        QPainter(&image).fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                                  right);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(files.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Picks `bytes` as the photo through the open-file dialog.
    void givePhoto(PtsAiWorkspaceState& workspace, const QByteArray& bytes,
                   const QString& name = QStringLiteral("photo.png"))
    {
        dialogs.queueOpenFile(writeFile(name, bytes));
        runTask(workspace.pickImage());
        settle();
    }

    // Runs the tool and waits for the run to end.
    void runTool(PtsAiWorkspaceState& workspace)
    {
        runTask(workspace.process());
        settle();
        // A result that holds a picture is shown once decoded.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !workspace.resultBytes || !workspace.resultImage.isNull() ||
                       QImage::fromData(*workspace.resultBytes).isNull();
            },
            test::kWaitMs));
        settle();
    }

    // Waits until every fade of the window has reached its end look.
    bool looksSettled() const
    {
        return QTest::qWaitFor(
            [this] {
                for (LookTransition* look : window->findChildren<LookTransition*>())
                    if (look->isRunning())
                        return false;
                return true;
            },
            test::kWaitMs);
    }

    // The colour at `point` of `widget` as the window draws it.
    QColor drawnAt(QWidget* widget, const QPoint& point) const
    {
        return window->grab().toImage().pixelColor(widget->mapTo(window, point));
    }

    QString snackText() const
    {
        SnackBar* bar = SnackBar::current(window);
        return bar ? bar->text() : QString();
    }

    FakeFileDialogs dialogs;
    QTemporaryDir files;
};

} // namespace velantis::test
