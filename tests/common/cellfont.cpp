// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellfont.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QList>

// Builds a small bitmap font as BDF text in memory and registers it with Qt. The family name is
// kept in a static, so after a success later calls return it at once, while a failed registration
// is tried again. cellFont() then takes that name and asks for the pixel size the glyphs are drawn
// in.
QString testCellFont()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    const auto glyph = [](const char *name, int code, const QList<int> &rows) {
        QByteArray g = QByteArray("STARTCHAR ") + name + "\nENCODING " + QByteArray::number(code)
            + "\nSWIDTH 666 0\nDWIDTH 8 0\nBBX 8 12 0 -2\nBITMAP\n";
        // Each row is one byte in two hex digits, leftmost pixel in the top bit: 0x82 becomes "82"
        // and sets the first and seventh pixels, and 0 is padded to "00".
        for (int row : rows)
            g += QByteArray::number(row, 16).rightJustified(2, '0') + '\n';
        return g + "ENDCHAR\n";
    };
    QByteArray bdf = "STARTFONT 2.1\n"
                     "FONT -kelvane-cells-medium-r-normal--12-90-96-96-c-80-iso10646-1\n"
                     "SIZE 9 96 96\nFONTBOUNDINGBOX 8 12 0 -2\n"
                     "STARTPROPERTIES 10\nFOUNDRY \"kelvane\"\nFAMILY_NAME \"Kelvane Test Cells\"\n"
                     "WEIGHT_NAME \"Medium\"\nSLANT \"R\"\nPIXEL_SIZE 12\nFONT_ASCENT 10\n"
                     "FONT_DESCENT 2\nSPACING \"C\"\nCHARSET_REGISTRY \"ISO10646\"\n"
                     "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 3\n";
    bdf += glyph("space", 0x20, QList<int>(12, 0x00));
    bdf += glyph("M", 'M', {0, 0x82, 0xC6, 0xAA, 0x92, 0x82, 0x82, 0x82, 0x82, 0x82, 0, 0});
    bdf += glyph("fullblock", 0x2588, QList<int>(12, 0xFF));
    bdf += "ENDFONT\n";
    const int id = QFontDatabase::addApplicationFontFromData(bdf);
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        family = QFontDatabase::applicationFontFamilies(id).constFirst();
    return family;
}

QFont cellFont(const QString &family)
{
    QFont font(family);
    font.setPixelSize(12);
    return font;
}
