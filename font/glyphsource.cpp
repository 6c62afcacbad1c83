// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphsource.h"

#include "base/errors.h"

#include <QFile>

namespace {

constexpr int kFirstCode = 0x01;
constexpr int kLastCode = 0xFE;

QString hexCode(int code)
{
    return QStringLiteral("0x")
        + QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

[[noreturn]] void fail(const QString &fileName, int line, const QString &what)
{
    throw TKelvaneError(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(what));
}

// The code of a "glyph 0xNN [name]" line, or -1 when the line is no glyph header.
int headerCode(const QByteArray &line, const QString &fileName, int lineNumber)
{
    static const QByteArray keyword("glyph");
    if (!line.startsWith(keyword))
        return -1;
    const QByteArray rest = line.mid(keyword.size());
    if (!rest.isEmpty() && rest.at(0) != ' ' && rest.at(0) != '\t')
        return -1; // "glyphs ..." and the like: not a header
    const QByteArray number = rest.simplified().split(' ').value(0);
    bool ok = false;
    const int code = number.startsWith("0x") && number.size() <= 4 && number.size() > 2
        ? number.mid(2).toInt(&ok, 16)
        : 0;
    if (!ok)
        fail(fileName, lineNumber,
             QStringLiteral("expected a code such as 0x41 after \"glyph\", found \"%1\"")
                 .arg(QString::fromLatin1(number)));
    if (code < kFirstCode || code > kLastCode)
        fail(fileName, lineNumber,
             QStringLiteral("code %1 is outside 0x01-0xFE").arg(QString::fromLatin1(number)));
    return code;
}

bool isPixelRow(const QByteArray &line)
{
    if (line.size() != TGlyphSet::kWidth)
        return false;
    for (char c : line) {
        if (c != '#' && c != '.')
            return false;
    }
    return true;
}

struct TPlace
{
    QString fileName;
    int line = 0;
};

void parseOne(const TGlyphSource &source, TGlyphSet &set, std::array<TPlace, 256> &places)
{
    QList<QByteArray> lines = source.text.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the final line break
    int code = -1; // the glyph being read, -1 between glyphs
    int row = 0;
    int headerLine = 0;
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines.at(index);
        if (line.endsWith('\r'))
            line.chop(1);
        const int lineNumber = index + 1;
        if (line.startsWith("//"))
            continue;
        if (code < 0) {
            if (line.trimmed().isEmpty())
                continue;
            code = headerCode(line, source.fileName, lineNumber);
            if (code < 0)
                fail(source.fileName, lineNumber,
                     QStringLiteral("expected a glyph header \"glyph 0xNN\", found \"%1\"")
                         .arg(QString::fromLatin1(line.left(40))));
            if (set.present.test(code)) {
                const TPlace &first = places[code];
                fail(source.fileName, lineNumber,
                     QStringLiteral("glyph %1 is drawn a second time (first at %2:%3)")
                         .arg(hexCode(code), first.fileName)
                         .arg(first.line));
            }
            set.present.set(code);
            set.glyphs[code] = {};
            places[code] = {source.fileName, lineNumber};
            row = 0;
            headerLine = lineNumber;
            continue;
        }
        if (!isPixelRow(line))
            fail(source.fileName, lineNumber,
                 QStringLiteral("row %1 of glyph %2 must be 8 characters of '#' and '.', "
                                "found \"%3\"")
                     .arg(row + 1)
                     .arg(hexCode(code), QString::fromLatin1(line.left(40))));
        std::uint8_t bits = 0;
        for (int column = 0; column < TGlyphSet::kWidth; ++column) {
            if (line.at(column) == '#')
                bits |= std::uint8_t(0x80 >> column);
        }
        set.glyphs[code][row] = bits;
        if (++row == TGlyphSet::kHeight)
            code = -1;
    }
    if (code >= 0)
        fail(source.fileName, headerLine,
             QStringLiteral("glyph %1 ends with the file after %2 of its 12 rows")
                 .arg(hexCode(code))
                 .arg(row));
}

} // namespace

QString formatCodeList(const QList<int> &codes)
{
    QStringList parts;
    for (qsizetype i = 0; i < codes.size();) {
        qsizetype j = i;
        while (j + 1 < codes.size() && codes.at(j + 1) == codes.at(j) + 1)
            ++j;
        parts.append(j == i ? hexCode(codes.at(i))
                            : hexCode(codes.at(i)) + QLatin1Char('-') + hexCode(codes.at(j)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

TGlyphSet parseGlyphSource(const QList<TGlyphSource> &sources)
{
    TGlyphSet set;
    std::array<TPlace, 256> places;
    for (const TGlyphSource &source : sources)
        parseOne(source, set, places);

    QList<int> absent;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        if (!set.present.test(code))
            absent.append(code);
    }
    if (absent.isEmpty())
        return set;
    QStringList names;
    for (const TGlyphSource &source : sources)
        names.append(source.fileName);
    throw TKelvaneError(
        QStringLiteral("%1: no glyph drawn for %2 %3")
            .arg(names.isEmpty() ? QStringLiteral("glyph source")
                                 : names.join(QStringLiteral(", ")),
                 absent.size() == 1 ? QStringLiteral("code") : QStringLiteral("codes"),
                 formatCodeList(absent)));
}

TGlyphSet parseGlyphSourceFiles(const QStringList &paths)
{
    QList<TGlyphSource> sources;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw TFileError(fileErrorMessage(QStringLiteral("read"), path, file.errorString()));
        sources.append({path, file.readAll()});
        if (file.error() != QFileDevice::NoError)
            throw TFileError(fileErrorMessage(QStringLiteral("read"), path, file.errorString()));
    }
    return parseGlyphSource(sources);
}
