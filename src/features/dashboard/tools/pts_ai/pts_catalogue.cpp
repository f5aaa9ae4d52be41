/*
 * Builds the fixed tool catalogue and category list that the workspace offers, each a
 * function-local static list created on first use and returned by reference. Tools are written as
 * positional initialisers, and the small helpers below fill in each control's kind, key, label,
 * options, bounds and starting value. findPtsTool looks a tool up by id in that list. Labels,
 * descriptions and option texts are Vietnamese user-facing strings, while keys and ids are plain
 * ASCII identifiers.
 */
#include "features/dashboard/tools/pts_ai/pts_catalogue.h"

#include "ui/glyphs.h"

namespace velantis {
namespace {

// Builds a choice among fixed option texts. Both numeric bounds are zero because a preset has no
// range, and the starting value is the text of the chosen option. In every preset of the catalogue
// that text is one of the listed options; keep it so when adding one.
ToolControl presets(const char* key, const QString& label, QStringList options, const QString& initial)
{
    // The key is wrapped as a Latin-1 view of the literal, so it must be ASCII text like the keys
    // used below.
    return {ToolControl::Type::Presets, QLatin1String(key), label, std::move(options), 0, 0, initial};
}

// A numeric control between min and max with a starting value, and no options. Each slider in the
// catalogue starts inside its range: for example, expand runs 25 to 100 and starts at 50, and
// contrast and its siblings run -50 to 50 from 0.
ToolControl slider(const char* key, const QString& label, double min, double max, double initial)
{
    return {ToolControl::Type::Slider, QLatin1String(key), label, {}, min, max, initial};
}

// An on/off control with both bounds zero. Its starting value is a bool, so the last field takes
// text, a number or a bool depending on the kind.
ToolControl toggle(const char* key, const QString& label, bool initial)
{
    return {ToolControl::Type::Toggle, QLatin1String(key), label, {}, 0, 0, initial};
}

// Called once, by ptsTools. The list's order is the order the catalogue returns, and the ten ids
// are distinct, so findPtsTool's first match is the only one.
QList<PtsTool> makeTools()
{
    // One label shared by the style presets of five tools, so they read the same.
    const QString style = QStringLiteral("Phong cách");
    // Each tool is given positionally: id, name, description, glyph, category id (one of
    // ptsCategories' ids other than "all"), badge text or empty, two colour values, two flags, a
    // prompt hint, then its controls. The second flag is set on exactly the two tools that carry a
    // prompt hint, inpaint and text_to_image, and the first flag is cleared only for
    // text_to_image. Inpaint is the one tool with no controls. Control keys are unique within a
    // tool but repeat across tools, such as style and direction, so a key identifies a control
    // only together with its tool's id.
    return {
        {QStringLiteral("remove_bg"),
         QStringLiteral("Xóa Nền"),
         QStringLiteral("Tách chủ thể, xóa phông nền"),
         Glyph::kContentCopy,
         QStringLiteral("photo_fix"),
         QStringLiteral("HOT"),
         0xFFFF6B6B,
         0xFFEE5A24,
         true,
         false,
         {},
         {presets("bg_type", QStringLiteral("Loại nền"),
                  {QStringLiteral("Trắng"), QStringLiteral("Trong suốt")}, QStringLiteral("Trắng")),
          slider("edge_refine", QStringLiteral("Tinh chỉnh viền"), 0, 100, 50),
          toggle("shadow", QStringLiteral("Đổ bóng"), false)}},
        {QStringLiteral("color_grade"),
         QStringLiteral("Chỉnh Màu"),
         QStringLiteral("Tông màu cinematic, ấm, lạnh"),
         Glyph::kPalette,
         QStringLiteral("creative"),
         {},
         0xFFE17055,
         0xFFFAB1A0,
         true,
         false,
         {},
         {presets("style", style,
                  {QStringLiteral("Điện ảnh"), QStringLiteral("Ấm áp"), QStringLiteral("Lạnh"),
                   QStringLiteral("Hoài cổ"), QStringLiteral("Phim nhựa"), QStringLiteral("U tối")},
                  QStringLiteral("Điện ảnh")),
          slider("contrast", QStringLiteral("Tương phản"), -50, 50, 0),
          slider("saturation", QStringLiteral("Bão hòa"), -50, 50, 0),
          slider("exposure", QStringLiteral("Phơi sáng"), -50, 50, 0)}},
        {QStringLiteral("relight"),
         QStringLiteral("Đổi Ánh Sáng"),
         QStringLiteral("Thay đổi nguồn sáng sau chụp"),
         Glyph::kRunCircle,
         QStringLiteral("creative"),
         {},
         0xFFFDCB6E,
         0xFFF0932B,
         true,
         false,
         {},
         {presets("direction", QStringLiteral("Hướng sáng"),
                  {QStringLiteral("Trái"), QStringLiteral("Phải"), QStringLiteral("Trên"),
                   QStringLiteral("Dưới"), QStringLiteral("Viền sáng"), QStringLiteral("Hoàng hôn")},
                  QStringLiteral("Trái")),
          slider("intensity", QStringLiteral("Cường độ"), 0, 100, 60),
          presets("warmth", QStringLiteral("Tông sáng"),
                  {QStringLiteral("Ấm"), QStringLiteral("Lạnh"), QStringLiteral("Tự nhiên")},
                  QStringLiteral("Tự nhiên"))}},
        {QStringLiteral("face_enhance"),
         QStringLiteral("Làm Đẹp Mặt"),
         QStringLiteral("Da mịn, sáng mắt, giữ tự nhiên"),
         Glyph::kTextFields,
         QStringLiteral("creative"),
         QStringLiteral("NEW"),
         0xFFE84393,
         0xFFFD79A8,
         true,
         false,
         {},
         {presets("mode", QStringLiteral("Chế độ"), {QStringLiteral("Tự nhiên"), QStringLiteral("Làm đẹp")},
                  QStringLiteral("Tự nhiên")),
          slider("smooth", QStringLiteral("Da mịn"), 0, 100, 40),
          slider("sharpness", QStringLiteral("Độ nét"), 0, 100, 50),
          slider("eye_bright", QStringLiteral("Sáng mắt"), 0, 100, 30)}},
        {QStringLiteral("style_transfer"),
         QStringLiteral("Chuyển Phong Cách"),
         QStringLiteral("Tranh sơn dầu, anime, hoạt hình"),
         Glyph::kFormatPaint,
         QStringLiteral("creative"),
         {},
         0xFF6C5CE7,
         0xFFA29BFE,
         true,
         false,
         {},
         {presets("style", style,
                  {QStringLiteral("Anime"), QStringLiteral("Tranh sơn dầu"), QStringLiteral("Màu nước"),
                   QStringLiteral("Hoạt hình"), QStringLiteral("Pixel art"), QStringLiteral("Phác họa"),
                   QStringLiteral("Pop art"), QStringLiteral("3D")},
                  QStringLiteral("Anime"))}},
        // The icon font has no glyph at outpaint's own code point: open_in_full says the same.
        {QStringLiteral("outpaint"),
         QStringLiteral("Mở Rộng Ảnh"),
         QStringLiteral("Mở rộng viền ảnh bằng AI"),
         Glyph::kOpenInFull,
         QStringLiteral("ai_generate"),
         {},
         0xFF00CEC9,
         0xFF81ECEC,
         true,
         false,
         {},
         {slider("expand", QStringLiteral("Mở rộng %"), 25, 100, 50),
          presets("direction", QStringLiteral("Hướng"),
                  {QStringLiteral("Tất cả"), QStringLiteral("Trái"), QStringLiteral("Phải"),
                   QStringLiteral("Trên"), QStringLiteral("Dưới")},
                  QStringLiteral("Tất cả"))}},
        {QStringLiteral("inpaint"),
         QStringLiteral("Chỉnh Sửa Vùng"),
         QStringLiteral("Tô vùng cần sửa + mô tả AI"),
         Glyph::kEdit,
         QStringLiteral("ai_generate"),
         {},
         0xFF0984E3,
         0xFF74B9FF,
         true,
         true,
         QStringLiteral("Mô tả thay đổi (VD: thêm mũ, đổi màu áo...)"),
         {}},
        {QStringLiteral("text_to_image"),
         QStringLiteral("Tạo Ảnh Từ Chữ"),
         QStringLiteral("Mô tả bằng chữ → ảnh AI"),
         Glyph::kWhatshot,
         QStringLiteral("ai_generate"),
         QStringLiteral("HOT"),
         0xFFFF9FF3,
         0xFFF368E0,
         false,
         true,
         QStringLiteral("Mô tả ảnh muốn tạo (VD: cô gái váy trắng trên bãi biển...)"),
         {presets("style", style,
                  {QStringLiteral("Chân thực"), QStringLiteral("Điện ảnh"), QStringLiteral("Anime"),
                   QStringLiteral("Giả tưởng"), QStringLiteral("Studio"), QStringLiteral("Tối giản")},
                  QStringLiteral("Chân thực")),
          presets(
              "ratio", QStringLiteral("Tỷ lệ"),
              {QStringLiteral("1:1"), QStringLiteral("16:9"), QStringLiteral("9:16"), QStringLiteral("4:3")},
              QStringLiteral("1:1"))}},
        {QStringLiteral("sketch_to_photo"),
         QStringLiteral("Phác Thảo → Ảnh"),
         QStringLiteral("Biến bản vẽ thành ảnh thật"),
         Glyph::kCreate,
         QStringLiteral("ai_generate"),
         {},
         0xFF2ED573,
         0xFF7BED9F,
         true,
         false,
         {},
         {presets("style", style,
                  {QStringLiteral("Chân thực"), QStringLiteral("Studio"), QStringLiteral("Ngoài trời"),
                   QStringLiteral("Thời trang"), QStringLiteral("Anime")},
                  QStringLiteral("Chân thực"))}},
        {QStringLiteral("costume_ai"),
         QStringLiteral("Cổ Trang AI"),
         QStringLiteral("Hán phục, áo dài, hiệp sĩ, tiên nữ"),
         Glyph::kWaterfallChart,
         QStringLiteral("velantis_ai"),
         QStringLiteral("HOT"),
         0xFFD4A853,
         0xFFF0C060,
         true,
         false,
         {},
         {presets("style", style,
                  {QStringLiteral("Hán phục cổ điển"), QStringLiteral("Áo dài Việt Nam"),
                   QStringLiteral("Tiên nữ thần tiên"), QStringLiteral("Hiệp khách kiếm"),
                   QStringLiteral("Hoàng hậu cung đình"), QStringLiteral("Công chúa"),
                   QStringLiteral("Nữ tướng"), QStringLiteral("Thư sinh"), QStringLiteral("Kimono Nhật"),
                   QStringLiteral("Hanbok Hàn")},
                  QStringLiteral("Hán phục cổ điển")),
          presets("scene", QStringLiteral("Bối cảnh"),
                  {QStringLiteral("Chùa cổ"), QStringLiteral("Hoàng cung"), QStringLiteral("Rừng trúc"),
                   QStringLiteral("Hồ sen"), QStringLiteral("Vườn hoa"), QStringLiteral("Cầu cổ sương mù"),
                   QStringLiteral("Đỉnh núi"), QStringLiteral("Thác nước")},
                  QStringLiteral("Chùa cổ")),
          presets("weather", QStringLiteral("Thời tiết"),
                  {QStringLiteral("Tuyết rơi"), QStringLiteral("Mưa"), QStringLiteral("Nắng đẹp"),
                   QStringLiteral("Sương mù"), QStringLiteral("Trăng rằm")},
                  QStringLiteral("Nắng đẹp")),
          presets("color", QStringLiteral("Tông màu"),
                  {QStringLiteral("Hồng pastel"), QStringLiteral("Xanh ngọc"),
                   QStringLiteral("Trắng tinh khôi"), QStringLiteral("Đỏ rực"),
                   QStringLiteral("Vàng hoàng gia"), QStringLiteral("Tím huyền bí"),
                   QStringLiteral("Đen quý phái")},
                  QStringLiteral("Hồng pastel")),
          presets("lens", QStringLiteral("Ống kính"),
                  {QStringLiteral("Canon RF 85mm f/1.2"), QStringLiteral("Sony GM 85mm f/1.4"),
                   QStringLiteral("Nikon 85mm f/1.2 S"), QStringLiteral("Hasselblad X2D"),
                   QStringLiteral("Leica Summilux 50mm"), QStringLiteral("Fujifilm GFX 100S"),
                   QStringLiteral("Phase One IQ4"), QStringLiteral("Sigma Art 35mm f/1.4")},
                  QStringLiteral("Canon RF 85mm f/1.2")),
          toggle("keep_outfit", QStringLiteral("Giữ đồ đang mặc"), true)}},
    };
}

} // namespace

const QList<PtsTool>& ptsTools()
{
    // Built on the first call. C++ runs the first initialisation of a function-local static once
    // even with concurrent callers, and the list then lives until program exit, so the references
    // returned here and the pointers findPtsTool hands out stay valid.
    static const QList<PtsTool> tools = makeTools();
    return tools;
}

// The icon font lacks the categories' own code points; these glyphs of the same meaning stand in.
const QList<PtsCategory>& ptsCategories()
{
    // Category ids match the tools' category field. "all" is the one id that no tool carries, so
    // matching a tool's category against it finds nothing.
    static const QList<PtsCategory> categories{
        {QStringLiteral("all"), QStringLiteral("Tất cả"), Glyph::kApps},
        {QStringLiteral("photo_fix"), QStringLiteral("Sửa Ảnh"), Glyph::kAutoFixHigh},
        {QStringLiteral("creative"), QStringLiteral("Sáng Tạo"), Glyph::kPalette},
        {QStringLiteral("ai_generate"), QStringLiteral("AI Tạo Mới"), Glyph::kAutoAwesome},
        {QStringLiteral("velantis_ai"), QStringLiteral("Velantis"), Glyph::kCheckroom},
    };
    return categories;
}

// A linear scan over the ten tools that compares ids exactly and case-sensitively. It returns a
// pointer into the static list, which stays valid for the program's life.
const PtsTool* findPtsTool(const QString& id)
{
    for (const PtsTool& tool : ptsTools())
        if (tool.id == id)
            return &tool;
    // An unknown or empty id gets null, since no tool's id is empty; callers must check the result
    // before use.
    return nullptr;
}

} // namespace velantis
