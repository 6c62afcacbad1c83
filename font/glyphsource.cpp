// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphsource.h"

#include "base/errors.h"
#include "glyphsourcereader.h"

#include <QFile>

namespace {

// Turns one or more glyph source texts into a single set that holds every code from 0x01 to 0xFE.
// Each text passes through readGlyphSource with callbacks that decode its headers and hand out row
// storage in the shared set. The set and the table of first places persist across all texts, so a
// code repeated in another file is caught too. Completeness is checked only after the last text,
// and missing codes are reported together as ranges.
constexpr int kFirstCode = 0x01;
constexpr int kLastCode = 0xFE;

QString hexCode(int code)
{
    return QStringLiteral("0x")
        + QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// The code of a "glyph 0xNN [name]" line, or -1 when the line is no glyph header.
int headerCode(const QByteArray &line, const QString &fileName, int lineNumber)
{
    // The keyword has no trailing blank, so a bare "glyph" counts as a header and gets the message
    // about the expected code.
    static const QByteArray keyword("glyph");
    if (!line.startsWith(keyword))
        return -1;
    const QByteArray rest = line.mid(keyword.size());
    if (!rest.isEmpty() && rest.at(0) != ' ' && rest.at(0) != '\t')
        return -1; // "glyphs ..." and the like: not a header
    const QByteArray number = rest.simplified().split(' ').value(0);
    bool ok = false;
    // One or two digits may follow the prefix: "0x7" is accepted, while "0x" and "0x041" leave ok
    // false.
    const int code = number.startsWith("0x") && number.size() <= 4 && number.size() > 2
        ? number.mid(2).toInt(&ok, 16)
        : 0;
    if (!ok)
        failGlyphSource(fileName, lineNumber,
                        QStringLiteral("expected a code such as 0x41 after \"glyph\", found \"%1\"")
                            .arg(QString::fromLatin1(number)));
    // 0x00 and 0xFF are well formed but have no glyph, so they get a message of their own.
    if (code < kFirstCode || code > kLastCode)
        failGlyphSource(
            fileName, lineNumber,
            QStringLiteral("code %1 is outside 0x01-0xFE").arg(QString::fromLatin1(number)));
    return code;
}

// Where a code was first drawn; it holds a real place only for codes marked in the set's present
// bits.
struct TPlace
{
    QString fileName;
    int line = 0;
};

void parseOne(const TGlyphSource &source, TGlyphSet &set, std::array<TPlace, 256> &places)
{
    TGlyphSourceForm form;
    form.headerExample = QStringLiteral("glyph 0xNN");
    form.keyName = hexCode;
    form.headerKey = [&](const QByteArray &line, int lineNumber) {
        return headerCode(line, source.fileName, lineNumber);
    };
    form.startGlyph = [&](int code, int lineNumber) -> TGlyphSet::TRows & {
        if (set.present.test(code)) {
            const TPlace &first = places[code];
            failGlyphSource(source.fileName, lineNumber,
                            QStringLiteral("glyph %1 is drawn a second time (first at %2:%3)")
                                .arg(hexCode(code), first.fileName)
                                .arg(first.line));
        }
        // The code is marked at its header, before its rows are read. A faulty row throws out of
        // the whole parse, so no half-drawn glyph is returned.
        set.present.set(code);
        places[code] = {source.fileName, lineNumber};
        return set.glyphs[code];
    };
    readGlyphSource(source.text, source.fileName, form);
}

} // namespace

QString formatCodeList(const QList<int> &codes)
{
    QStringList parts;
    // Each pass takes the longest run of consecutive codes from i to j: 1, 2, 3, 65 becomes
    // "0x01-0x03, 0x41". The list should be ascending, as other orders merely split into more
    // parts.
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

    // Collected in ascending order, which lets formatCodeList join neighbours into ranges.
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
    // With no sources at all, the message starts with "glyph source" and names 0x01-0xFE.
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
        // The error is checked after readAll because a failed read can still return some bytes,
        // which would otherwise be parsed as a shortened source.
        sources.append({path, file.readAll()});
        if (file.error() != QFileDevice::NoError)
            throw TFileError(fileErrorMessage(QStringLiteral("read"), path, file.errorString()));
    }
    return parseGlyphSource(sources);
}
