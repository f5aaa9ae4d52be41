/*
 * Shows the workflow builder's help as a modal dialog: a gradient header with a title and close
 * button above a scrolling column of section cards. The cards come from one static list in
 * sections(); sectionCard turns each entry's icon, title, colour, optional asset image and lines
 * into a SectionCard. Lines starting with '[' become unwrapped monospace diagram lines, empty
 * lines become 6 px gaps, and any other line becomes wrapped 12.5 px text. The card's size follows
 * the parent window, capped at 700 px wide.
 */
#include "features/dashboard/tools/workflow/wf_guide_dialog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "platform/paths.h"
#include "ui/app_button.h"
#include "ui/colors.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/scroll_bar_style.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

constexpr int kMaxWidth = 700;
// Space kept free on each side between the parent window's edges and the card.
constexpr int kWindowMargin = 40;
// Pixel size of the explaining lines.
constexpr double kLineSize = 12.5;

QString text(const char8_t* utf8)
{
    // The u8 literals are char8_t in C++20; the bytes are reinterpreted as char so fromUtf8 can
    // read them.
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

WfGuideDialog::GuideSection section(const char* icon, const char8_t* title, QRgb color, const char* image,
                                    std::initializer_list<const char8_t*> lines)
{
    // The fields go in as icon, title, colour, lines (left empty and filled below) and image path.
    WfGuideDialog::GuideSection entry{
        QString::fromLatin1(icon), text(title), QColor::fromRgba(color), {}, QString::fromLatin1(image)};
    for (const char8_t* line : lines)
        entry.lines.append(text(line));
    return entry;
}

// A rounded card in the section's colour: 4 % fill, 15 % border.
class SectionCard final : public QWidget {
public:
    SectionCard(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Insetting by half a pixel puts the 1 px border on pixel centres so it is drawn sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Colors::tint(color_, 0.04));
        painter.setPen(QPen(Colors::tint(color_, 0.15), 1));
        painter.drawRoundedRect(box, 12, 12);
        // The header strip, tinted 8 %, rounded with the card at the top.
        QPainterPath strip;
        strip.addRoundedRect(box, 12, 12);
        QPainterPath band;
        band.addRect(QRectF(box.left(), box.top(), box.width(), 44));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::tint(color_, 0.08));
        // The rounded card outline is cut to a 44 px band, giving a strip whose top corners follow
        // the card and whose bottom edge is straight.
        painter.drawPath(strip.intersected(band));
    }

private:
    QColor color_;
};

// An illustration fitted to the card's width, keeping the whole picture, with rounded corners.
class Illustration final : public QWidget {
public:
    Illustration(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The height keeps the picture's aspect ratio using integer division: an 800 × 400 picture
        // at width 350 gives 175. An empty picture gives 0.
        return image_.width() > 0 ? width * image_.height() / image_.width() : 0;
    }
    // The hint is the height the picture needs at a width of 400 px.
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is fitted inside the widget with its aspect ratio kept, centred across and
        // aligned to the top. Its rounded clip follows the fitted area, not the whole widget.
        const QSize shown = image_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRectF area(QPointF((width() - shown.width()) / 2.0, 0), QSizeF(shown));
        QPainterPath clip;
        clip.addRoundedRect(area, 8, 8);
        painter.setClipPath(clip);
        painter.drawImage(area, image_);
    }

private:
    QImage image_;
};

// A fixed square widget that paints one named icon from WfIcons in the given colour.
class IconLabel final : public QWidget {
public:
    IconLabel(const QString& icon, const QColor& color, int size, QWidget* parent)
        : QWidget(parent), icon_(icon), color_(color)
    {
        // The square's side is both the widget's size and the icon's drawing area.
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        WfIcons::paint(painter, icon_, rect(), color_);
    }

private:
    QString icon_;
    QColor color_;
};

// The indigo band at the top of the dialog.
class GuideHeader final : public QWidget {
public:
    explicit GuideHeader(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        // The gradient runs from the top-left to the bottom-right corner between two shades.
        fill.setColorAt(0, QColor::fromRgba(0xFF5C6BC0));
        fill.setColorAt(1, QColor::fromRgba(0xFF3949AB));
        QPainterPath shape;
        // The rounded rectangle plus a plain rectangle starting 20 px down cover the bottom
        // corners, and simplified() merges them into one outline. Only the top corners stay round,
        // matching the dialog's rounded top.
        shape.setFillRule(Qt::WindingFill);
        shape.addRoundedRect(QRectF(rect()), 20, 20);
        shape.addRect(QRectF(rect()).adjusted(0, 20, 0, 0));
        painter.fillPath(shape.simplified(), fill);
    }
};

QWidget* sectionCard(const WfGuideDialog::GuideSection& entry, QWidget* parent)
{
    auto* card = new SectionCard(entry.color, parent);
    card->setObjectName(QStringLiteral("wfGuideSection"));
    auto* layout = new QVBoxLayout(card);
    // The card has no padding of its own except 14 px at the bottom; the header and content rows
    // set their own margins.
    layout->setContentsMargins(0, 0, 0, 14);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The 20 px icon with 12 px margins above and below gives a 44 px row, the height of the
    // tinted strip that SectionCard paints.
    header->setContentsMargins(14, 12, 14, 12);
    header->setSpacing(8);
    header->addWidget(new IconLabel(entry.icon, entry.color, 20, card));
    auto* title = new QLabel(entry.title, card);
    title->setObjectName(QStringLiteral("wfGuideSectionTitle"));
    TextStyles::apply(title, 14, QFont::Bold, entry.color);
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(14, 10, 14, 0);
    content->setSpacing(4);
    if (!entry.image.isEmpty()) {
        // The image path is relative to the assets folder. A file that is missing or unreadable
        // gives a null image and simply leaves the picture out.
        const QImage image(Paths::assetsDir() + QLatin1Char('/') + entry.image);
        if (!image.isNull()) {
            auto* picture = new Illustration(image, card);
            picture->setObjectName(QStringLiteral("wfGuideImage"));
            content->addWidget(picture);
            content->addSpacing(6);
        }
    }
    // Asked for by name, as the system's fixed font is not one width everywhere it is installed (or is
    // not taken for one); the system's fixed font where it is missing, by the family it resolves to: a
    // generic name such as "monospace" later in the list is not looked up, and a sans face would come.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setFamilies({QStringLiteral("JetBrains Mono"), QFontInfo(mono).family()});
    mono.setPixelSize(11);
    for (const QString& line : entry.lines) {
        // An empty line becomes a 6 px gap, which separates the pipeline examples.
        if (line.isEmpty()) {
            content->addSpacing(6);
            continue;
        }
        auto* label = new QLabel(card);
        // Plain text, so characters in the lines are never read as rich-text markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (WfGuideDialog::isDiagramLine(line)) {
            label->setObjectName(QStringLiteral("wfGuideDiagramLine"));
            label->setFont(mono);
            // Diagram lines are not wrapped, so their columns of arrows and bars stay lined up.
            label->setWordWrap(false);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFF7A7A7A));
            label->setPalette(palette);
        } else {
            label->setObjectName(QStringLiteral("wfGuideLine"));
            TextStyles::apply(label, int(kLineSize), QFont::Normal, QColor::fromRgba(AppTheme::kText));
            // Pixel sizes are whole: the half pixel goes in as points at the label's resolution.
            QFont font = label->font();
            // Points equal pixels × 72 / dpi. At 96 dpi, 12.5 px becomes 9.375 pt, a size that a
            // whole-pixel setting cannot express.
            font.setPointSizeF(kLineSize * 72.0 / label->logicalDpiY());
            label->setFont(font);
        }
        label->setText(line);
        content->addWidget(label);
    }
    layout->addLayout(content);
    return card;
}

} // namespace

const QList<WfGuideDialog::GuideSection>& WfGuideDialog::sections()
{
    // The list is built once on first use; its order is the order the cards appear in.
    static const QList<GuideSection> all{
        section("auto_awesome", u8"Giới thiệu", 0xFF5C6BC0, "guide/pipeline_basic.png",
                {u8"Visual Workflow Builder cho phép bạn xây dựng quy trình xử lý ảnh/video AI bằng cách kéo "
                 u8"thả và kết nối các node.",
                 u8"Mỗi node đại diện cho 1 bước xử lý. Kết nối các node để tạo pipeline tự động.",
                 u8"Bạn có thể tạo nhiều luồng xử lý song song — ví dụ 3 bộ quần áo cùng lúc.",
                 u8"Kết quả ảnh/video tự động lưu vào thư viện \"Ảnh đã xử lý\" và \"Video đã tạo\"."}),
        section("input", u8"NHÓM ĐẦU VÀO", 0xFF0277BD, "guide/node_categories.png",
                {u8"Ảnh Quần Áo — Tải lên hình ảnh quần áo cần xử lý. Nhấn vào node để chọn ảnh từ máy tính.",
                 u8"Ảnh Người Mẫu — Tải lên hình ảnh người mẫu thật để ghép với quần áo.",
                 u8"Ảnh Nền — Tải lên ảnh nền tùy chọn cho composite.",
                 u8"Prompt Văn Bản — Nhập mô tả bằng text để điều khiển AI. VD: \"mirror selfie pose, warm "
                 u8"lighting\"."}),
        section("settings", u8"NHÓM XỬ LÝ", 0xFFE65100, "",
                {u8"Xóa Nền AI — Loại bỏ nền ảnh quần áo, chỉ giữ lại sản phẩm.",
                 u8"Tách Quần Áo — Tách riêng quần áo ra khỏi nền, tạo ảnh cắt sẵn.",
                 u8"Phân Tích Quần Áo — Nhận diện loại trang phục, màu sắc, chất liệu. Kết quả phân tích "
                 u8"được dùng làm prompt cho các node tiếp theo.",
                 u8"Chọn Người Mẫu — Chọn từ thư viện người mẫu có sẵn (preset). Ảnh được truyền tự động đến "
                 u8"các node kết nối.",
                 u8"Chọn Kịch Bản Nền — Chọn kịch bản composite: Studio, Phòng ngủ, Gương soi, Máy chạy bộ. "
                 u8"Mỗi kịch bản có prompt riêng.",
                 u8"Ghép Mặt AI — Hoán đổi khuôn mặt người mẫu với khuôn mặt tùy chỉnh.",
                 u8"Pose Tự Động — Tự nhận loại quần áo từ node Phân Tích Quần Áo và chọn tư thế chuyển động "
                 u8"phù hợp. Nối: [Phân Tích QÁ] → [Pose Tự Động] → [Tạo Video AI]."}),
        section("auto_awesome", u8"NHÓM AI", 0xFF2E7D32, "",
                {u8"AI Try-On — Mặc quần áo lên người mẫu. Kết nối: [Ảnh Quần Áo] + [Chọn Người Mẫu] -> [AI "
                 u8"Try-On].",
                 u8"Tạo Ảnh AI — Tạo ảnh composite bằng AI (Kestrova nano-banana-pro). Truyền ảnh ref + "
                 u8"prompt. Kết nối [Chọn Người Mẫu] + [Chọn Kịch Bản Nền] + [Tách Quần Áo] -> [Tạo Ảnh AI].",
                 u8"Tạo Video AI — Tạo video thời trang từ ảnh (Kling 3.0). Cần ảnh đầu vào + prompt. Thời "
                 u8"lượng 5-10s, ratio 9:16/16:9.",
                 u8"Upscale / Enhance — Nâng chất lượng ảnh lên 2x hoặc 4x bằng AI."}),
        section("output", u8"NHÓM ĐẦU RA", 0xFF00695C, "",
                {u8"Xuất Ảnh — Node cuối cùng nhận ảnh kết quả. Hiển thị ảnh full + nút tải về.",
                 u8"Xuất Video — Node cuối cùng nhận video kết quả. Phát video trực tiếp + nút tải về."}),
        section("cable", u8"Cách Kết Nối Node", AppTheme::kSecondary, "guide/connection_guide.png",
                {u8"1. Nhấn vào chấm tròn bên PHẢI node nguồn (output port) — nó sẽ sáng lên.",
                 u8"2. Nhấn vào bất kỳ node đích nào — dây kết nối sẽ được tạo.",
                 u8"3. Một node có thể kết nối tới NHIỀU node khác.",
                 u8"4. Nhấn ESC hoặc click vào canvas trống để hủy kết nối đang vẽ.",
                 u8"5. Nhấn chuột phải (hoặc click) vào dây nối để xóa kết nối."}),
        section("keyboard", u8"Phím Tắt", 0xFF880E4F, "",
                {u8"Ctrl + C — Sao chép node đang chọn.",
                 u8"Ctrl + V — Dán node đã sao chép (vị trí lệch xuống-phải).",
                 u8"Delete / Backspace — Xóa node đang chọn.",
                 u8"Shift + Click — Chọn nhiều node cùng lúc (multi-select).",
                 u8"Ctrl + Lăn chuột — Phóng to / thu nhỏ canvas.",
                 u8"Chuột giữa kéo — Di chuyển toàn bộ canvas (pan).", u8"ESC — Hủy kết nối đang vẽ."}),
        section(
            "play_circle", u8"Chạy Workflow", 0xFFC62828, "",
            {u8"Chạy tất cả — Chạy từ đầu đến cuối. Các node cùng level chạy SONG SONG.",
             u8"Bỏ qua đã xong — Chỉ chạy các node chưa có kết quả (tiết kiệm credit).",
             u8"Từ node đang chọn — Chạy từ 1 node cụ thể (nhấn chọn node trước).",
             u8"Song song thông minh — Workflow tự nhận diện các node KHÔNG phụ thuộc nhau và chạy cùng lúc.",
             u8"Tự động retry — Nếu node fail, hệ thống tự retry 1 lần sau 3 giây.",
             u8"Tự động lưu — Ảnh/video kết quả tự lưu vào thư viện \"Ảnh đã xử lý\"."}),
        section("tips_and_updates", u8"Mẹo Sử Dụng", 0xFFFF8F00, "",
                {u8"Nhấn Ctrl+C/V để nhân bản node nhanh — rất hữu ích khi cần xử lý nhiều bộ quần áo.",
                 u8"Tạo 3 luồng song song: 3x [Ảnh QÁ -> Tách QÁ -> Tạo Ảnh AI] kết nối chung 1 [Chọn Người "
                 u8"Mẫu] + 1 [Chọn Kịch Bản Nền].",
                 u8"Kéo node để sắp xếp workflow dễ nhìn hơn.",
                 u8"Lưu workflow để dùng lại sau — nhấn \"Lưu workflow\" trên thanh trên.",
                 u8"Nhấn \"Bộ chế tác\" để mở workflow đã lưu trước đó.",
                 u8"Chọn node rồi xem panel bên phải để thay đổi cài đặt (model AI, ratio, prompt...).",
                 u8"Nhấn vào ảnh kết quả trên node để xem ảnh lớn + tải về."}),
        section("route", u8"Ví Dụ Pipeline Phổ Biến", 0xFF00897B, "",
                {u8"--- Pipeline 1: Soi Gương ---", u8"[Ảnh QÁ] -> [Tách QÁ] -------> |",
                 u8"[Chọn Người Mẫu] ------------> [Tạo Ảnh AI]", u8"[Chọn Kịch Bản: Gương soi] --> |", u8"",
                 u8"--- Pipeline 2: Try-On + Video ---", u8"[Ảnh QÁ] -> [Tách QÁ] -> |",
                 u8"[Chọn Người Mẫu] -------> [AI Try-On] -> [Tạo Video AI] -> [Xuất Video]", u8"",
                 u8"--- Pipeline 3: Multi-Outfit (3 bộ song song) ---",
                 u8"[Ảnh QÁ 1] -> [Tách QÁ 1] -> [Tạo Ảnh AI 1] -> |",
                 u8"[Ảnh QÁ 2] -> [Tách QÁ 2] -> [Tạo Ảnh AI 2] -> |-> [Xuất Ảnh]",
                 u8"[Ảnh QÁ 3] -> [Tách QÁ 3] -> [Tạo Ảnh AI 3] -> |",
                 u8"(+ [Chọn NM] + [Chọn KB Nền] kết nối chung vào cả 3 Tạo Ảnh AI)", u8"",
                 u8"--- Pipeline 4: Video Có Pose Tự Động ---",
                 u8"[Ảnh QÁ] → [Tách QÁ] → [Phân Tích QÁ] → [Pose Tự Động] → |",
                 u8"[Chọn Người Mẫu] → [Tạo Ảnh AI] → [Tạo Video AI] → [Xuất Video]",
                 u8"[Chọn KB Nền] ————————→ |"}),
    };
    return all;
}

// Only a leading '[' marks a diagram line. Headings such as "--- Pipeline 1 ---" and notes
// starting with "(" are shown as ordinary text.
bool WfGuideDialog::isDiagramLine(const QString& line)
{
    return line.startsWith(QLatin1Char('['));
}

WfGuideDialog::WfGuideDialog(QWidget* parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("wfGuideDialog"));
    QWidget* card = body();
    // With no parent, a 700 × 800 window is assumed.
    const QSize window = parentWidget() ? parentWidget()->size() : QSize(kMaxWidth, 800);
    // Example: a 1000 × 700 window gives a 700 × 620 card, and a 600 px wide window gives a card
    // 520 px wide. The height never drops below 200.
    card->setFixedSize(std::min(kMaxWidth, window.width() - 2 * kWindowMargin),
                       std::max(200, window.height() - 2 * kWindowMargin));

    auto* header = new GuideHeader(card);
    // The header band is fixed at 76 px; the scroll area takes the rest of the card.
    header->setFixedHeight(76);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 14, 14);
    headerRow->setSpacing(12);
    headerRow->addWidget(new IconLabel(QStringLiteral("menu_book"), Qt::white, 26, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Sách Hướng Dẫn Workflow Builder"), header);
    title->setObjectName(QStringLiteral("wfGuideTitle"));
    TextStyles::apply(title, 16, QFont::Bold, Qt::white);
    auto* subtitle = new QLabel(QStringLiteral("Hướng dẫn chi tiết toàn bộ tính năng"), header);
    TextStyles::apply(subtitle, 12, QFont::Normal, QColor(255, 255, 255, 210));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    // The button has no text; its close glyph is painted in white by the icon painter at size 22.
    auto* close = new AppButton(QString(), AppButton::Style::Text, header);
    close->setObjectName(QStringLiteral("wfGuideClose"));
    close->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kClose, area, Qt::white);
        },
        22);
    close->setCompact(true);
    close->setHorizontalPadding(6);
    headerRow->addWidget(close);

    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("wfGuideScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With the widget resizable, the list follows the viewport's width, so the cards' text wraps
    // to fit and nothing needs sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarStyle::apply(scroll);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    for (const GuideSection& entry : sections())
        column->addWidget(sectionCard(entry, list));
    // The stretch keeps the cards at the top when they are shorter than the view.
    column->addStretch(1);
    scroll->setWidget(list);
    // With both the list and the viewport left unfilled, whatever lies behind the scroll area
    // shows through them.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);
    // Clicking close rejects the dialog.
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
}

} // namespace velantis
