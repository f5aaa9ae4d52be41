// velantis_icon_maker <picture> <icon.ico>: the picture, cut to a centred square, at 16, 32, 48, 64,
// 128 and 256 pixels.
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "icon_file_writer.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velantis_icon_maker <picture> <icon.ico>\n");
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "velantis_icon_maker: cannot read %s\n", argv[1]);
        return 1;
    }
    // Crops to the largest centred square, so the scaling below keeps proportions: a 300x200
    // picture gives side 200, taken from x 50, y 0.
    const int side = qMin(picture.width(), picture.height());
    const QImage square =
        picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    QList<QImage> images;
    for (int size : {16, 32, 48, 64, 128, 256})
        images.append(square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QFile out(QString::fromLocal8Bit(argv[2]));
    // A failure to open and a failure to write give the same message. Exit code 1 covers read and
    // write failures, and 2 covers wrong arguments.
    if (!out.open(QIODevice::WriteOnly) || out.write(IconFileWriter::build(images)) < 0) {
        std::fprintf(stderr, "velantis_icon_maker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
