/*
 * Holds the fixed table of node types and the lookup by id. catalogue builds the list on its first
 * call as a function-local static, so every later call returns the same list. That is why byId can
 * return pointers into it that stay valid for the rest of the process. byId searches in list order
 * and stops at the first match.
 */
#include "core/workflow/wf_blueprint.h"

namespace velantis {

namespace {

// Converts the UTF-8 literals to QString and reads the colour as a packed ARGB value with the
// alpha in the top byte, as QColor::fromRgba expects.
WfBlueprint entry(const char* id, const char* name, const char* description, const char* icon, QRgb color,
                  WfCat category)
{
    return WfBlueprint{QString::fromUtf8(id),   QString::fromUtf8(name), QString::fromUtf8(description),
                       QString::fromUtf8(icon), QColor::fromRgba(color), category};
}

} // namespace

const QList<WfBlueprint>& WfBlueprint::catalogue()
{
    // The language initialises this static once, also when the first calls come from several
    // threads. Entries are grouped by category, except the input type note, which sits between the
    // ai and the output entries. Icons and colours repeat across entries (select_background and
    // output_image share an icon), so only the id tells types apart.
    static const QList<WfBlueprint> all{
        entry("upload_clothing", "Ảnh Chính", "Tải ảnh chính (sản phẩm, đối tượng, ...)",
              "add_photo_alternate", 0xFF5B4FCF, WfCat::input),
        entry("upload_model", "Ảnh Nhân Vật", "Tải ảnh nhân vật / người mẫu", "person_add", 0xFF0097A7,
              WfCat::input),
        entry("upload_bg", "Nền Tùy Chỉnh", "Tải ảnh nền riêng của bạn", "wallpaper", 0xFF388E3C,
              WfCat::input),
        entry("text_prompt", "Prompt Văn Bản", "Nhập prompt hoặc hướng dẫn AI", "text_fields", 0xFF607D8B,
              WfCat::input),
        entry("remove_bg", "Xóa Nền AI", "AI tự động xóa nền ảnh quần áo", "auto_fix_high", 0xFF7B1FA2,
              WfCat::process),
        entry("extract_clothing", "Tách Quần Áo", "AI tách riêng quần áo khỏi ảnh người mặc", "content_cut",
              0xFF6A1B9A, WfCat::process),
        entry("analyze_clothing", "Phân Tích Quần Áo", "Groq Vision mô tả chi tiết sản phẩm", "image_search",
              0xFF0288D1, WfCat::process),
        entry("select_model", "Chọn Người Mẫu", "Mẫu 1 / Mẫu 2 / Mẫu 3", "people", 0xFFD84315,
              WfCat::process),
        entry("select_background", "Chọn Kịch Bản Nền", "Studio / Phòng ngủ / Gương soi / Máy chạy bộ",
              "image", 0xFF00695C, WfCat::process),
        entry("face_swap", "Ghép Mặt AI", "Hoán đổi khuôn mặt người mẫu", "face_retouching_natural",
              0xFF880E4F, WfCat::process),
        entry("auto_pose", "Pose Tự Động", "Tự chọn tư thế chuyển động theo loại quần áo",
              "accessibility_new", 0xFFE65100, WfCat::process),
        entry("tryon", "AI Try-On", "Mặc quần áo lên người mẫu (nano-banana-pro)", "checkroom", 0xFFB8922E,
              WfCat::ai),
        entry("gen_image", "Tạo Ảnh AI", "Kestrova nano-banana-pro tạo ảnh composite", "auto_awesome",
              0xFF2E7D32, WfCat::ai),
        entry("gen_video", "Tạo Video AI", "Kling 3.0 — video thời trang", "movie_creation", 0xFFC62828,
              WfCat::ai),
        entry("enhance", "Upscale / Enhance", "Nâng chất lượng ảnh bằng AI", "high_quality", 0xFF1565C0,
              WfCat::ai),
        entry("multi_angle", "Nhiều Góc Độ", "Tạo grid 6 pose / từng pose riêng lẻ", "grid_view", 0xFF6A1B9A,
              WfCat::ai),
        entry("note", "Ghi Chú", "Ghi chú tự do trên canvas", "sticky_note_2", 0xFFFFA726, WfCat::input),
        entry("output_image", "Xuất Ảnh", "Lưu & hiển thị ảnh kết quả cuối", "image", 0xFF0277BD,
              WfCat::output),
        entry("output_video", "Xuất Video", "Lưu & phát video thời trang", "video_library", 0xFF2E7D32,
              WfCat::output),
    };
    return all;
}

const WfBlueprint* WfBlueprint::byId(const QString& id)
{
    for (const WfBlueprint& blueprint : catalogue()) {
        // Ids are compared exactly, case included, in a linear scan over the 19 entries.
        if (blueprint.id == id)
            return &blueprint;
    }
    return nullptr;
}

} // namespace velantis
