// Draws the placeholder pictures of the built-in scenes and models (data/assets/backgrounds/ and
// data/assets/models/): flat shapes that show what each preset stands for, labelled as placeholders.
// Run through scripts/make-preset-assets.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// A 576×1024 portrait canvas, which is 9:16, for every scene and model.
constexpr int kWidth = 576;
constexpr int kHeight = 1024;

void label(QPainter& p, const QString& title)
{
    // A 120 px translucent dark band along the bottom holds two lines, the title above a smaller
    // note. It is drawn last, over the scene.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRect(0, kHeight - 120, kWidth, 120);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, kHeight - 118, kWidth, 64), Qt::AlignCenter, title);
    font.setPixelSize(22);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(0, kHeight - 60, kWidth, 40), Qt::AlignCenter, QStringLiteral("Velantis · placeholder"));
}

void floor(QPainter& p, QColor top, QColor bottom, int horizon)
{
    // The gradient runs from the horizon to the bottom edge, so each scene's floor gets its full
    // colour range whatever its horizon.
    QLinearGradient gradient(0, horizon, 0, kHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(0, horizon, kWidth, kHeight - horizon, gradient);
}

void treadmillRoom(QPainter& p)
{
    // The wall colour fills the whole canvas, and the floor then covers everything below y 700.
    p.fillRect(0, 0, kWidth, kHeight, QColor(205, 170, 130));
    floor(p, QColor(120, 80, 50), QColor(70, 45, 30), 700);
    p.fillRect(20, 380, 150, 320, QColor(80, 50, 30)); // cabinets
    p.fillRect(30, 400, 60, 130, QColor(100, 65, 40));
    p.fillRect(100, 400, 60, 130, QColor(100, 65, 40));
    p.setPen(QPen(QColor(60, 40, 20), 6));
    p.drawLine(95, 120, 95, 700); // floor lamp
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 120, 40));
    p.drawEllipse(QPointF(95, 120), 60, 45);
    QLinearGradient glass(420, 200, 560, 700);
    glass.setColorAt(0, QColor(220, 235, 240));
    glass.setColorAt(1, QColor(150, 175, 190));
    p.setBrush(glass);
    p.drawRoundedRect(QRect(420, 200, 130, 500), 12, 12); // wall mirror
    p.setBrush(QColor(40, 40, 45));
    // The belt is 220 px wide at the front (y 880) and 160 px at the back (y 760), which gives a
    // sense of depth.
    QPainterPath belt;
    belt.moveTo(180, 880);
    belt.lineTo(400, 880);
    belt.lineTo(370, 760);
    belt.lineTo(210, 760);
    belt.closeSubpath();
    p.drawPath(belt); // treadmill belt
    // The rails rise from near the back corners of the belt to y 560, where the console bar spans
    // both of them.
    p.setPen(QPen(QColor(40, 40, 45), 10));
    p.drawLine(220, 760, 240, 560);
    p.drawLine(360, 760, 340, 560);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(225, 530, 130, 45), 8, 8); // console
}

void studio(QPainter& p)
{
    QLinearGradient wall(0, 0, 0, 760);
    wall.setColorAt(0, QColor(245, 238, 225));
    wall.setColorAt(1, QColor(230, 220, 200));
    // The wall gradient stops at 760, where the floor takes over.
    p.fillRect(0, 0, kWidth, 760, wall);
    floor(p, QColor(225, 212, 190), QColor(200, 185, 160), 760);
    // The stands at 70 and 506 mirror each other about the centre at 288. Each softbox (y 200–340)
    // covers the top of its pole at 330.
    for (int x : {70, 506}) {
        p.setPen(QPen(QColor(50, 50, 50), 5));
        p.drawLine(x, 330, x, 800);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 250));
        p.drawRect(x - 55, 200, 110, 140); // softboxes
    }
    p.setBrush(QColor(210, 200, 185));
    p.drawEllipse(QPointF(kWidth / 2.0, 820), 150, 28); // spot on the floor
}

void bedroom(QPainter& p)
{
    p.fillRect(0, 0, kWidth, kHeight, QColor(248, 220, 225));
    floor(p, QColor(225, 200, 185), QColor(190, 160, 145), 760);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 235));
    // The curtains (310–340 and 520–550) overlap the window's edges (330–530) by 10 px on each
    // side.
    p.drawRect(330, 150, 200, 280); // window
    p.setBrush(QColor(240, 180, 190));
    p.drawRect(310, 140, 30, 320); // curtains
    p.drawRect(520, 140, 30, 320);
    p.setBrush(QColor(250, 245, 245));
    p.drawRoundedRect(QRect(20, 600, 300, 200), 20, 20); // bed
    p.setBrush(QColor(235, 150, 170));
    // The cover is drawn over the lower part of the bed, from 680 to its bottom at 800.
    p.drawRoundedRect(QRect(20, 680, 300, 120), 20, 20);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRect(40, 610, 110, 60)); // pillow
}

void mirrorRoom(QPainter& p)
{
    p.fillRect(0, 0, kWidth, kHeight, QColor(230, 215, 200));
    floor(p, QColor(170, 130, 100), QColor(120, 90, 70), 820);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 160, 110));
    // A corner radius of half the 320 px width makes the frame fully round at top and bottom. The
    // glass is inset 18 px with radius 284/2=142, so it keeps the same shape.
    p.drawRoundedRect(QRect(128, 90, 320, 760), 160, 160); // mirror frame
    QLinearGradient glass(150, 110, 430, 830);
    glass.setColorAt(0, QColor(225, 238, 245));
    glass.setColorAt(1, QColor(165, 185, 200));
    p.setBrush(glass);
    p.drawRoundedRect(QRect(146, 108, 284, 724), 142, 142);
    p.setBrush(QColor(110, 150, 90));
    p.drawEllipse(QRect(470, 640, 90, 110)); // plant
    p.setBrush(QColor(150, 100, 70));
    p.drawRect(490, 740, 50, 80);
}

// The figure's shapes are fixed; only the colours and the long-hair back piece vary. The back
// piece is drawn first, so the head covers it.
void person(QPainter& p, QColor backdrop, QColor hair, QColor outfit, bool longHair)
{
    p.fillRect(0, 0, kWidth, kHeight, backdrop);
    p.setPen(Qt::NoPen);
    const QColor skin(240, 205, 180);
    if (longHair) {
        p.setBrush(hair);
        p.drawRoundedRect(QRect(218, 130, 140, 260), 60, 60);
    }
    p.setBrush(skin);
    p.drawEllipse(QPointF(288, 200), 58, 70); // head
    p.setBrush(hair);
    // Qt angles are in sixteenths of a degree, so 0 to 180·16 is the upper half of the rectangle,
    // a cap over the head.
    p.drawChord(QRect(226, 122, 124, 110), 0, 180 * 16);
    p.setBrush(skin);
    p.drawRect(272, 262, 32, 40); // neck
    p.setBrush(outfit);
    QPainterPath dress;
    // The dress is a trapezoid 116 px wide at the shoulders (230–346) and 244 px wide at the hem
    // (166–410), at y 700.
    dress.moveTo(230, 300);
    dress.lineTo(346, 300);
    dress.lineTo(410, 700);
    dress.lineTo(166, 700);
    dress.closeSubpath();
    p.drawPath(dress);
    p.setBrush(skin);
    p.drawRect(205, 310, 24, 280); // arms
    p.drawRect(347, 310, 24, 280);
    // The legs start at the hem line, 700, so they appear to come out from under the dress.
    p.drawRect(245, 700, 30, 170); // legs
    p.drawRect(301, 700, 30, 170);
}

// The scene is drawn first and the label added over it, then the image is saved as JPEG at quality
// 80. std::function lets main pass both plain functions and lambdas.
bool save(const QString& path, const std::function<void(QPainter&)>& draw, const QString& title)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    label(painter, title);
    painter.end();
    if (!image.save(path, "JPEG", 80)) {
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
        std::fprintf(stderr, "usage: %s ASSETS_DIR\n", argv[0]);
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(assets + QStringLiteral("/backgrounds"));
    QDir().mkpath(assets + QStringLiteral("/models"));
    // Paths are joined with '/', which QDir and QImage accept on every platform.
    const QString bg = assets + QStringLiteral("/backgrounds/");
    const QString models = assets + QStringLiteral("/models/");
    // The && chain stops at the first save that fails, so later files are skipped and the program
    // exits with 1.
    const bool ok =
        save(bg + QStringLiteral("mauchaybo.jpg"), treadmillRoom, QStringLiteral("Máy Chạy Bộ")) &&
        save(bg + QStringLiteral("studio.jpg"), studio, QStringLiteral("Studio Zoom")) &&
        save(bg + QStringLiteral("bedroom.jpg"), bedroom, QStringLiteral("Walk & Turn")) &&
        save(bg + QStringLiteral("mirror.jpg"), mirrorRoom, QStringLiteral("Gương Soi")) &&
        save(
            models + QStringLiteral("mau1.jpg"),
            [](QPainter& p) {
                person(p, QColor(235, 230, 240), QColor(40, 30, 30), QColor(190, 40, 70), true);
            },
            QStringLiteral("Mẫu 1")) &&
        save(
            models + QStringLiteral("mau_nguday.jpg"),
            [](QPainter& p) {
                // The second model is the only one drawn without the long-hair back piece.
                person(p, QColor(225, 240, 235), QColor(90, 50, 30), QColor(40, 150, 200), false);
            },
            QStringLiteral("Mẫu 2")) &&
        save(
            models + QStringLiteral("mau3.jpg"),
            [](QPainter& p) {
                person(p, QColor(245, 235, 225), QColor(15, 15, 20), QColor(240, 200, 210), true);
            },
            QStringLiteral("Mẫu 3"));
    return ok ? 0 : 1;
}
