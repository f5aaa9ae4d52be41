// Draws the product logo made for this project (data/assets/logo.jpg): a gold square with a white
// "V" whose right stroke ends in a small spark. Run through scripts/make-logo-asset.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: logo_picture <assets folder>\n");
        return 2;
    }
    constexpr int kSide = 256;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient gold(0, 0, kSide, kSide);
    gold.setColorAt(0, QColor(0xE3, 0xBD, 0x6A));
    gold.setColorAt(0.55, QColor(0xD4, 0xA8, 0x53));
    gold.setColorAt(1, QColor(0xA8, 0x82, 0x2A));
    p.fillRect(image.rect(), gold);

    // A soft light from the top left.
    QRadialGradient light(QPointF(60, 40), 200);
    light.setColorAt(0, QColor(255, 255, 255, 70));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), light);

    QPainterPath v;
    v.moveTo(64, 70);
    v.lineTo(128, 196);
    v.lineTo(192, 70);
    QPen stroke(Qt::white, 30, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    p.drawPath(v);

    // The spark: a four-pointed star above the right stroke.
    QPainterPath spark;
    const QPointF c(204, 44);
    const double r = 18;
    const double w = 5;
    spark.moveTo(c.x(), c.y() - r);
    spark.quadTo(c.x() + w, c.y() - w, c.x() + r, c.y());
    spark.quadTo(c.x() + w, c.y() + w, c.x(), c.y() + r);
    spark.quadTo(c.x() - w, c.y() + w, c.x() - r, c.y());
    spark.quadTo(c.x() - w, c.y() - w, c.x(), c.y() - r);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(spark);
    p.end();

    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("logo.jpg"));
    if (!image.save(path, "JPG", 92)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
