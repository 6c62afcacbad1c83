// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphsourcereader.h"

#include "base/errors.h"

#include <QList>

namespace {

// The pixels of a row line, or -1 when it is not 8 of '#' and '.'.
int rowBits(const QByteArray &line)
{
    // The exact length also rejects rows with trailing blanks.
    if (line.size() != TGlyphSet::kWidth)
        return -1;
    int bits = 0;
    for (int column = 0; column < TGlyphSet::kWidth; ++column) {
        const char c = line.at(column);
        // Column 0 is the top bit, so "#......#" gives 0x80 | 0x01 = 0x81.
        if (c == '#')
            bits |= 0x80 >> column;
        else if (c != '.')
            return -1;
    }
    return bits;
}

} // namespace

void failGlyphSource(const QString &fileName, int line, const QString &what)
{
    throw TKelvaneError(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(what));
}

void readGlyphSource(const QByteArray &text, const QString &fileName, const TGlyphSourceForm &form)
{
    // Splitting "a\n" yields "a" and an empty piece, which is dropped below. Empty text ends up
    // with no lines and draws nothing.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the final line break
    int key = -1; // the glyph being read, -1 between glyphs
    TGlyphSet::TRows *rows = nullptr;
    int row = 0;
    int headerLine = 0;
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines.at(index);
        // Without this, a row from a file with CRLF line ends would count nine characters and
        // fail.
        if (line.endsWith('\r'))
            line.chop(1);
        const int lineNumber = index + 1;
        // Tested before the state, so comment lines may also stand between the rows of a glyph. An
        // empty line there is not skipped and fails as a row.
        if (line.startsWith("//"))
            continue;
        if (key < 0) {
            if (line.trimmed().isEmpty())
                continue;
            key = form.headerKey(line, lineNumber);
            if (key < 0)
                failGlyphSource(fileName, lineNumber,
                                QStringLiteral("expected a glyph header \"%1\", found \"%2\"")
                                    .arg(form.headerExample, QString::fromLatin1(line.left(40))));
            // The storage behind this reference must stay in place until the glyph's last row is
            // written, as later passes of the loop write through the pointer.
            rows = &form.startGlyph(key, lineNumber);
            *rows = {};
            row = 0;
            headerLine = lineNumber;
            continue;
        }
        const int bits = rowBits(line);
        if (bits < 0)
            failGlyphSource(fileName, lineNumber,
                            QStringLiteral("row %1 of glyph %2 must be 8 characters of '#' and "
                                           "'.', found \"%3\"")
                                .arg(row + 1)
                                .arg(form.keyName(key), QString::fromLatin1(line.left(40))));
        (*rows)[std::size_t(row)] = std::uint8_t(bits);
        // After the twelfth row the key returns to -1, so the next line that is not skipped must
        // be a header.
        if (++row == TGlyphSet::kHeight)
            key = -1;
    }
    // The fault is reported at the glyph's header. For a glyph with five rows, row is 5 here and
    // the message says "after 5 of its 12 rows".
    if (key >= 0)
        failGlyphSource(fileName, headerLine,
                        QStringLiteral("glyph %1 ends with the file after %2 of its 12 rows")
                            .arg(form.keyName(key))
                            .arg(row));
}
