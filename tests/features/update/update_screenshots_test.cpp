// The update dialog's states as drawn, written to VELANTIS_SCREENSHOT_DIR for a person to look at,
// with a few checks on the grabbed pixels.
#include <QProgressBar>

#include "core/theme/app_theme.h"
#include "features/update/update_dialog_fixture.h"
#include "support/screenshot.h"

namespace velantis {
namespace {

using State = UpdateDialogState::DownloadState;

// Fixture helpers that grab the dialog's window, save it as a named screenshot, and set the
// dialog's download state.
class UpdateScreenshots : public test::UpdateDialogFixture {
protected:
    // Pending events are processed first so layout and repaints land before the grab; the save
    // must succeed, and the grabbed image is returned for pixel checks.
    QImage shot(const QString& name)
    {
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        EXPECT_TRUE(test::saveScreenshot(image, QStringLiteral(VELANTIS_SCREENSHOT_DIR), name));
        return image;
    }
    void put(State next, double progress, const QString& status)
    {
        // All three fields change inside one setState call, so the dialog sees the combined state
        // as a single change.
        state()->setState([&] {
            state()->downloadState = next;
            state()->progress = progress;
            state()->statusText = status;
        });
    }
    // Example: (230, 170, 40) passes, since 230 > 40 + 60 and 230 > 180; a grey (200, 200, 200)
    // fails the first test.
    static bool goldish(QRgb pixel) { return qRed(pixel) > qBlue(pixel) + 60 && qRed(pixel) > 180; }
};

TEST_F(UpdateScreenshots, EachStateOfTheDialog)
{
    // The window is filled with the page background so the grabs show that colour behind the
    // dialog instead of the default window colour.
    QPalette page = window.palette();
    page.setColor(QPalette::Window, QColor::fromRgba(AppTheme::kPageBackground));
    window.setPalette(page);
    window.setAutoFillBackground(true);
    ASSERT_TRUE(open(info(url("/setup.exe"),
                          QStringLiteral("• Tạo video nhanh hơn gấp đôi\n• Sửa lỗi lưu ảnh vào thư viện\n"
                                         "• Thêm 3 phong cách banner mới"))));
    QImage idle = shot(QStringLiteral("update_dialog_idle"));
    // The header geometry is relative to the dialog body, so it is shifted by the body's origin in
    // window coordinates before sampling the idle image.
    const QRect band = part("updateHeader")->geometry().translated(dialog->body()->mapTo(&window, QPoint()));
    EXPECT_TRUE(goldish(idle.pixel(band.center()))) << "the large gold icon in the band";

    // 88080384 of 220200960 bytes is a ratio of 0.4, matching the progress value passed alongside.
    put(State::Downloading, 0.4, UpdateDialogState::progressText(88080384, 220200960));
    const QImage downloading = shot(QStringLiteral("update_dialog_downloading"));
    auto* bar = part<QProgressBar>("downloadProgress");
    const QPoint barOrigin = bar->mapTo(&window, QPoint());
    const int y = barOrigin.y() + bar->height() / 2;
    // A fifth of the way across lies inside the 40% fill; four fifths lies past it.
    EXPECT_TRUE(goldish(downloading.pixel(barOrigin.x() + bar->width() / 5, y))) << "filled part";
    EXPECT_FALSE(goldish(downloading.pixel(barOrigin.x() + bar->width() * 4 / 5, y))) << "the rest";

    put(State::Error, 0.4,
        QStringLiteral("Lỗi: Exception: Quá 60 giây không nhận được dữ liệu, tải xuống đã dừng."));
    shot(QStringLiteral("update_dialog_error"));
    put(State::Launching, 1, QStringLiteral("Đang khởi chạy cài đặt..."));
    shot(QStringLiteral("update_dialog_launching"));
    // The first dialog is deleted so the next open builds a new one, here with no notes and the
    // extra flag set.
    delete dialog.data();

    ASSERT_TRUE(open(info(url("/setup.exe"), {}, true)));
    shot(QStringLiteral("update_dialog_forced_without_notes"));
}

} // namespace
} // namespace velantis
