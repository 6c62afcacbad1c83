// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: draws a picture at each size it is shown at, so that the program needs no
// picture reader at start-up. Each size is written as its own file, NAME-SIZE.rgba: the rows
// of premultiplied red, green, blue and alpha bytes, nothing else. A size is N for a square
// picture of N x N pixels or WxH for one of W x H (the file is then NAME-WxH.rgba).
//
//   kelvane-iconbuilder -o NAME --sizes 16,32 PICTURE.svg
//   kelvane-iconbuilder -o NAME --sizes 137x145 PICTURE.svg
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
    std::fputs("usage: kelvane-iconbuilder -o NAME --sizes N|WxH[,...] PICTURE.svg\n", stderr);
    return 2;
}

struct TSize
{
    QString name; // as the file name carries it
    QSize pixels;
};

// "N" or "WxH", each from 1 to 1024; an invalid size when it is neither.
QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() > 2)
        return QSize();
    QList<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 1 || value > 1024)
            return QSize();
        values.append(value);
    }
    return QSize(values.first(), values.last());
}

bool writeSize(QSvgRenderer &renderer, const QString &output, const TSize &size)
{
    QImage image(size.pixels, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), size.pixels));
    }
    const QString path = QStringLiteral("%1-%2.rgba").arg(output, size.name);
    QSaveFile file(path);
    const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    if (image.bytesPerLine() != size.pixels.width() * 4 || !file.open(QIODevice::WriteOnly)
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
    QList<TSize> sizes;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-o") && i + 1 < args.size()) {
            output = args.at(++i);
        } else if (args.at(i) == QLatin1String("--sizes") && i + 1 < args.size()) {
            for (const QString &size : args.at(++i).split(QLatin1Char(','))) {
                const QSize pixels = parseSize(size);
                if (!pixels.isValid())
                    return usage();
                sizes.append({size, pixels});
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
    for (const TSize &size : sizes) {
        if (!writeSize(renderer, output, size))
            return 1;
    }
    return 0;
}
