// Draws the three illustrations of the workflow guide (data/assets/guide/): a basic pipeline, the four
// node groups and how a wire is made, as flat diagrams in the editor's colours. Run through
// scripts/make-guide-assets.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// All three pictures share this 1200×480 canvas.
constexpr int kWidth = 1200;
constexpr int kHeight = 480;

QFont font(int size, bool bold)
{
    QFont f(QStringLiteral("Inter"));
    // Pixel sizes keep the text in step with the fixed canvas, whatever the screen's DPI.
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

void background(QPainter& p)
{
    p.fillRect(0, 0, kWidth, kHeight, QColor(0xF5, 0xF3, 0xEF));
    p.setPen(QPen(QColor(0xE5, 0xE2, 0xDA), 2));
    // A 2 px grid every 40 px, starting at the edges.
    for (int x = 0; x < kWidth; x += 40)
        p.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 40)
        p.drawLine(0, y, kWidth, y);
}

// A node card with its colour tile and name; returns its box.
QRectF card(QPainter& p, QPointF at, const QString& name, QColor color, bool glow = false)
{
    // Every card is 250×110 with its top-left corner at the given point.
    const QRectF box(at, QSizeF(250, 110));
    // The halo is 10 px larger on each side and drawn first, so the card body covers all but its
    // rim.
    if (glow) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD4, 0xA8, 0x53, 60));
        p.drawRoundedRect(box.adjusted(-10, -10, 10, 10), 30, 30);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(glow ? QColor(0xD4, 0xA8, 0x53) : QColor(0xE8, 0xE4, 0xDD), glow ? 4 : 2));
    p.drawRoundedRect(box, 24, 24);
    QColor tile = color;
    tile.setAlpha(40);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    // The 70 px tile at +20 and the 30 px dot at +40 share a centre at +55, so the dot sits in the
    // middle of the tile.
    p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 20, 70, 70), 16, 16);
    p.setBrush(color);
    p.drawEllipse(QRectF(box.left() + 40, box.top() + 40, 30, 30));
    p.setPen(QColor(0x1A, 0x1A, 0x1A));
    p.setFont(font(24, true));
    // The name area starts 105 px in and is 140 px wide, ending 5 px inside the card, so long
    // names wrap onto two lines within it.
    p.drawText(QRectF(box.left() + 105, box.top(), 140, box.height()), Qt::AlignVCenter | Qt::TextWordWrap,
               name);
    // Input handle and output port.
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(color);
    // The handles are centred on the left and right edges at mid-height, so wires can end exactly
    // at these points.
    p.drawEllipse(QPointF(box.left(), box.center().y()), 14, 14);
    p.drawEllipse(QPointF(box.right(), box.center().y()), 14, 14);
    return box;
}

void wire(QPainter& p, QPointF from, QPointF to, QColor color)
{
    // The control offset is the horizontal distance clamped to [80, 360]. From the main image's
    // card (right edge 310) to the try-on card (left edge 480) it is 170, so the curve leaves and
    // enters horizontally.
    const double c = std::clamp(std::abs(to.x() - from.x()), 80.0, 360.0);
    QPainterPath path(from);
    path.cubicTo(from + QPointF(c, 0), to - QPointF(c, 0), to);
    // The colour is a copy, so the alpha change stays inside this call.
    color.setAlpha(170);
    p.setPen(QPen(color, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // An arrowhead 20 px long and 20 px tall, with its tip on the end point, pointing right.
    p.drawPolygon(QPolygonF({to, to + QPointF(-20, -10), to + QPointF(-20, 10)}));
}

void pipelineBasic(QPainter& p)
{
    background(p);
    // Both input wires end at the try-on card's left midpoint, so they meet at one handle.
    const QRectF clothing = card(p, {60, 80}, QStringLiteral("Ảnh Chính"), QColor(0x5B, 0x4F, 0xCF));
    const QRectF model = card(p, {60, 290}, QStringLiteral("Chọn Người Mẫu"), QColor(0xD8, 0x43, 0x15));
    const QRectF tryon = card(p, {480, 185}, QStringLiteral("AI Try-On"), QColor(0xB8, 0x92, 0x2E));
    const QRectF output = card(p, {890, 185}, QStringLiteral("Xuất Ảnh"), QColor(0x02, 0x77, 0xBD));
    wire(p, {clothing.right(), clothing.center().y()}, {tryon.left(), tryon.center().y()},
         QColor(0x5B, 0x4F, 0xCF));
    wire(p, {model.right(), model.center().y()}, {tryon.left(), tryon.center().y()},
         QColor(0xD8, 0x43, 0x15));
    wire(p, {tryon.right(), tryon.center().y()}, {output.left(), output.center().y()},
         QColor(0x2E, 0x7D, 0x32));
}

void nodeCategories(QPainter& p)
{
    // Plain fill with no grid, unlike the other two pictures.
    p.fillRect(0, 0, kWidth, kHeight, QColor(0xFA, 0xF9, 0xF7));
    struct Group {
        const char* title;
        QColor color;
        const char* nodes[3];
    };
    const Group groups[] = {
        {"ĐẦU VÀO", QColor(0x02, 0x77, 0xBD), {"Ảnh Chính", "Ảnh Nhân Vật", "Prompt"}},
        {"XỬ LÝ", QColor(0xE6, 0x51, 0x00), {"Xóa Nền AI", "Tách Quần Áo", "Chọn Người Mẫu"}},
        {"AI", QColor(0x2E, 0x7D, 0x32), {"AI Try-On", "Tạo Ảnh AI", "Tạo Video AI"}},
        {"ĐẦU RA", QColor(0x00, 0x69, 0x5C), {"Xuất Ảnh", "Xuất Video", ""}},
    };
    // Five 30 px gaps (both edges and three between) leave (1200−150)/4=262.5 px per column.
    const double width = (kWidth - 5 * 30) / 4.0;
    for (int i = 0; i < 4; ++i) {
        const Group& group = groups[i];
        const QRectF column(30 + i * (width + 30), 30, width, kHeight - 60);
        QColor fill = group.color;
        fill.setAlpha(18);
        p.setPen(QPen(group.color, 3));
        p.setBrush(fill);
        p.drawRoundedRect(column, 24, 24);
        p.setPen(group.color);
        p.setFont(font(30, true));
        p.drawText(QRectF(column.left(), column.top() + 20, column.width(), 50), Qt::AlignCenter,
                   QString::fromUtf8(group.title));
        for (int n = 0; n < 3; ++n) {
            // An empty name leaves its slot blank, as in the last group, which has two nodes.
            if (!*group.nodes[n])
                continue;
            // Chips step down 100 px from 100 px below the column top. The third one spans
            // 330–406, inside the column's bottom at 450.
            const QRectF chip(column.left() + 20, column.top() + 100 + n * 100, column.width() - 40, 76);
            p.setPen(QPen(QColor(0xE8, 0xE4, 0xDD), 2));
            p.setBrush(Qt::white);
            p.drawRoundedRect(chip, 18, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(group.color);
            p.drawEllipse(QRectF(chip.left() + 18, chip.center().y() - 12, 24, 24));
            p.setPen(QColor(0x1A, 0x1A, 0x1A));
            p.setFont(font(19, true));
            p.drawText(chip.adjusted(56, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromUtf8(group.nodes[n]));
        }
    }
}

void connectionGuide(QPainter& p)
{
    background(p);
    const QRectF source = card(p, {80, 180}, QStringLiteral("Tách Quần Áo"), QColor(0x6A, 0x1B, 0x9A), true);
    const QRectF target = card(p, {820, 180}, QStringLiteral("Tạo Ảnh AI"), QColor(0x2E, 0x7D, 0x32));
    // The output port is drawn again over the card's own handle: a gold halo of radius 30 under a
    // 16 px dot.
    const QPointF port(source.right(), source.center().y());
    // The lit output port.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD4, 0xA8, 0x53, 90));
    p.drawEllipse(port, 30, 30);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(QColor(0xD4, 0xA8, 0x53));
    p.drawEllipse(port, 16, 16);
    wire(p, port, {target.left(), target.center().y()}, QColor(0xD4, 0xA8, 0x53));
    p.setPen(QColor(0x7A, 0x7A, 0x7A));
    p.setFont(font(26, true));
    p.drawText(QRectF(port.x() - 160, 60, 320, 60), Qt::AlignCenter, QStringLiteral("1. Nhấn chấm tròn"));
    p.drawText(QRectF(target.center().x() - 200, 340, 400, 60), Qt::AlignCenter,
               QStringLiteral("2. Nhấn node đích"));
}

bool write(const QString& folder, const char* name, void (*draw)(QPainter&))
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter is ended before saving, so all drawing is finished in the image.
    painter.end();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: guide_pictures <assets folder>\n");
        return 2;
    }
    // The pictures go into a "guide" subfolder of the argument, and mkpath creates any missing
    // parents.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("guide"));
    QDir().mkpath(folder);
    // The && chain stops at the first failed save, so later pictures are not written and the exit
    // code is 1. Wrong arguments give 2.
    const bool ok = write(folder, "pipeline_basic.png", pipelineBasic) &&
                    write(folder, "node_categories.png", nodeCategories) &&
                    write(folder, "connection_guide.png", connectionGuide);
    return ok ? 0 : 1;
}
