/*
 * Implements the multi-angle tool: two fixed tables of sheet types and photo-booth styles, lookups
 * that clamp the chosen indices, and the pick, choose, run and save actions. Every field change
 * goes through update(). Picking a photo or changing the type or the style clears the result and
 * status, so a result on screen always belongs to the current choices. A run checks its inputs,
 * then hands OneClickRun::run a plan whose generate step calls generateSheet(), which chooses the
 * service call by type.
 */
#include "features/dashboard/tools/multi_angle/multi_angle_tool.h"

#include <QPointer>
#include <QStringList>

#include "features/dashboard/tools/one_click_run.h"

namespace velantis {

MultiAngleTool::MultiAngleTool(OneClickServices services, QObject* parent)
    : DashboardTool(parent), services_(std::move(services))
{
}

const QList<MultiAngleTool::SheetType>& MultiAngleTool::types()
{
    // The photo-booth strip is proposed for saving as an expression sheet and busy as "biểu cảm", as
    // the sheets have always been.
    static const QList<SheetType> table{
        {QStringLiteral("body_poses"), QStringLiteral("Tư Thế Toàn Thân"),
         QStringLiteral("6 pose cơ bản: đứng, đi bộ, góc 3/4, khoanh tay, nghiêng hông, ngồi"),
         QStringLiteral("3x2 grid"), true, QStringLiteral("multi_angle_grid"), QStringLiteral("body_poses"),
         QStringLiteral("6 tư thế"),
         QStringLiteral("Tạo 6 ảnh toàn thân với các tư thế khác nhau, nền trắng studio.")},
        {QStringLiteral("expression_sheet"), QStringLiteral("Biểu Cảm Khuôn Mặt"),
         QStringLiteral("Reference sheet style Hàn: góc mặt, biểu cảm, chi tiết mắt/môi"),
         QStringLiteral("4x3 grid"), false, QStringLiteral("expression_sheet"),
         QStringLiteral("expression_sheet"), QStringLiteral("biểu cảm"),
         QStringLiteral("Tạo bảng biểu cảm khuôn mặt style Hàn Quốc, phù hợp làm reference.")},
        {QStringLiteral("photobox"), QStringLiteral("Photobox Kỷ Niệm"),
         QStringLiteral("Chọn kiểu photobooth Hàn Quốc yêu thích"), QStringLiteral("10 kiểu"), false,
         QStringLiteral("photobox_strip"), QStringLiteral("expression_sheet"), QStringLiteral("biểu cảm"),
         QString()},
    };
    return table;
}

const QList<MultiAngleTool::PhotoboxStyle>& MultiAngleTool::photoboxStyles()
{
    // Ten styles. infoText clamps the index to 9 to match, and the panel numbers the styles from
    // 1.
    static const QList<PhotoboxStyle> table{
        {QStringLiteral("Life Four Cut"), QStringLiteral("인생네컷"),
         QStringLiteral("Dải dọc 4 khung kinh điển, viền trắng, nền hồng pastel")},
        {QStringLiteral("Haru Film"), QStringLiteral("하루필름"),
         QStringLiteral("Tông film retro vintage, grain, light leak, góc bo tròn")},
        {QStringLiteral("Photoism Grid"), QStringLiteral("포토이즘"),
         QStringLiteral("4 ảnh vuông 2x2, khung pastel sắc màu, cute sticker")},
        {QStringLiteral("Sticker Sheet"), QStringLiteral("스티커 사진"),
         QStringLiteral("8 ảnh nhỏ dạng sticker bóc dán, viền đứt nét")},
        {QStringLiteral("High-Angle Strip"), QStringLiteral("돈룩업"),
         QStringLiteral("Góc cao nhìn xuống kiểu Don't Look Up, Y2K vibe")},
        {QStringLiteral("Photo Gray"), QStringLiteral("포토그레이"),
         QStringLiteral("Chất lượng DSLR, nền xám sang trọng, sắc nét")},
        {QStringLiteral("Black & White"), QStringLiteral("흑백 사진"),
         QStringLiteral("Chân dung trắng đen nghệ thuật kiểu Photomatic")},
        {QStringLiteral("Neon Glow"), QStringLiteral("네온 포토"),
         QStringLiteral("Ánh neon sắc màu, nền tối, phong cách club Hàn")},
        {QStringLiteral("Idol Frame"), QStringLiteral("아이돌 프레임"),
         QStringLiteral("Khung fan concert, lightstick, tên nhóm nhạc")},
        {QStringLiteral("Season Theme"), QStringLiteral("시즌 테마"),
         QStringLiteral("Concept theo mùa: hoa anh đào, tuyết, lá vàng, biển")},
    };
    return table;
}

const MultiAngleTool::SheetType& MultiAngleTool::selectedType() const
{
    // Clamped so that an out-of-range index still yields an entry; for example, 7 gives the
    // photo-booth type at index 2.
    return types().at(qBound(0, maTypeIndex, int(types().size()) - 1));
}

QString MultiAngleTool::infoText() const
{
    // For the photo-booth type, the text names the chosen style (index 3 gives "Sticker Sheet"),
    // so that type's empty info entry in the table is never shown.
    if (maTypeIndex == 2)
        return QStringLiteral("Tạo ảnh photobooth kiểu ") +
               photoboxStyles().at(qBound(0, photoboxStyleIndex, 9)).label +
               QStringLiteral(" phổ biến tại Hàn.");
    return selectedType().info;
}

bool MultiAngleTool::canRun() const
{
    // The photo-booth type and the expression sheet need only a face photo; the body poses also
    // need a clothing photo.
    return maFaceImage && (maClothingImage || !selectedType().needsClothing) && !isMaGenerating;
}

QCoro::Task<void> MultiAngleTool::pickMaImage(bool face)
{
    if (isMaGenerating)
        co_return;
    // The picker is awaited, so self is checked before any member is touched, in case the tool was
    // destroyed in the meantime.
    const QPointer<MultiAngleTool> self(this);
    std::optional<QByteArray> bytes = co_await OneClickRun::pickImage(services_);
    if (!self || !bytes)
        co_return;
    update([&] {
        (face ? maFaceImage : maClothingImage) = std::move(bytes);
        maResult.reset();
        maStatus.clear();
    });
}

void MultiAngleTool::chooseType(int index)
{
    // Ignored during a run and for any index outside the table, so this path only ever sets
    // maTypeIndex to a valid index.
    if (isMaGenerating || index < 0 || index >= types().size())
        return;
    update([&] {
        maTypeIndex = index;
        maResult.reset();
        maStatus.clear();
    });
}

void MultiAngleTool::choosePhotoboxStyle(int index)
{
    if (isMaGenerating || index < 0 || index >= photoboxStyles().size())
        return;
    update([&] {
        photoboxStyleIndex = index;
        maResult.reset();
        maStatus.clear();
    });
}

QCoro::Task<std::optional<QByteArray>> MultiAngleTool::generateSheet()
{
    // Reached only through the plan, after generateMultiAngle has checked for a face photo and,
    // for the type that needs one (case 0), a clothing photo.
    const QByteArray face = *maFaceImage;
    switch (maTypeIndex) {
    case 0:
        return services_.generateMultiAngleGrid(face, *maClothingImage);
    case 1:
        return services_.generateExpressionSheet(face);
    default:
        // The photo-booth strip gets the clothing as an optional, because that type does not
        // require it.
        return services_.generatePhotoboxStrip(face, maClothingImage, photoboxStyleIndex);
    }
}

QCoro::Task<void> MultiAngleTool::generateMultiAngle()
{
    if (!maFaceImage) {
        update([this] { maStatus = QStringLiteral("Vui lòng chọn ảnh khuôn mặt!"); });
        co_return;
    }
    if (selectedType().needsClothing && !maClothingImage) {
        update([this] { maStatus = QStringLiteral("Vui lòng chọn ảnh trang phục!"); });
        co_return;
    }
    OneClickRun::Plan plan;
    plan.type = QStringLiteral("multi_angle");
    // For the first type this reads "Đang tạo Tư Thế Toàn Thân...".
    plan.startStatus = QStringLiteral("Đang tạo ") + selectedType().label + QStringLiteral("...");
    plan.generate = [this] { return generateSheet(); };
    plan.floor = kResultFloor;
    plan.floorMessage = QStringLiteral("Kết quả rỗng");
    // Unlike the food tool's plan, this one names a gallery kind for the result, taken from the
    // current type.
    plan.galleryKind = selectedType().galleryKind;
    plan.doneMessage = QStringLiteral("Tạo xong! Đã lưu vào Thư Viện.");
    const OneClickRun::Fields fields{isMaGenerating, maStatus, maResult, readingBalance_};
    co_await OneClickRun::run(this, fields, services_, std::move(plan));
}

QCoro::Task<void> MultiAngleTool::saveResult()
{
    if (!maResult)
        co_return;
    const QStringList extensions{QStringLiteral("jpg")};
    // The file name prefix comes from the current type; since changing the type clears maResult,
    // the prefix always matches the sheet being saved.
    co_await OneClickRun::saveCopy(services_, *maResult, QStringLiteral("Lưu ảnh"),
                                   selectedType().saveNamePrefix, extensions);
}

} // namespace velantis
