// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: draws a picture at each size it is shown at, so that the program needs no
// picture reader at start-up. Each size is written as its own file, NAME-SIZE.rgba: the rows
// of premultiplied red, green, blue and alpha bytes, nothing else.
//
//   kelvane-iconbuilder -o NAME --sizes 16,32 PICTURE.svg
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: kelvane-iconbuilder -o NAME --sizes N[,N...] PICTURE.svg\n", stderr);
    return 2;
}

bool writeSize(QSvgRenderer &renderer, const QString &output, int size)
{
    QImage image(size, size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    const QString path = QStringLiteral("%1-%2.rgba").arg(output).arg(size);
    QSaveFile file(path);
    const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    if (image.bytesPerLine() != size * 4 || !file.open(QIODevice::WriteOnly)
        || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "kelvane-iconbuilder: cannot write \"%s\": %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString output;
    QString picture;
    QList<int> sizes;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-o") && i + 1 < args.size()) {
            output = args.at(++i);
        } else if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            for (const QString &size : args.at(++i).split(QLatin1Char(','))) {
                bool ok = false;
                const int value = size.toInt(&ok);
                if (!ok || value < 1 || value > 1024)
                    return usage();
                sizes.append(value);
            }
        } else if (args.at(i).startsWith(QLatin1Char('-')) || !picture.isEmpty()) {
            return usage();
        } else {
            picture = args.at(i);
        }
    }
    if (output.isEmpty() || picture.isEmpty() || sizes.isEmpty())
        return usage();

    QSvgRenderer renderer(picture);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "kelvane-iconbuilder: \"%s\" is not a picture it can draw\n",
                     qPrintable(picture));
        return 1;
    }
    for (const int size : sizes) {
        if (!writeSize(renderer, output, size))
            return 1;
    }
    return 0;
}
