// SPDX-License-Identifier: GPL-3.0-or-later
// Registering the display font with Qt. FreeType cannot map an OEM-charset font file to
// Unicode, so the glyphs are read from the font file (the program's own copy, or a named
// extracted one) and handed to Qt as a bitmap font whose character map is the program's byte
// table.
#include "font/fonfile.h"
#include "nfofont.h"

#include "base/errors.h"
#include "platform/bytetext.h"
#include "platform/filereader.h"
#include "platform/textencoding.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// The registration of this process, or -1.
int gFontId = -1;

constexpr int kAscent = 10;
constexpr int kDescent = TGlyphSet::kHeight - kAscent;
// The font file's default character, the blank: what codes without a glyph show.
constexpr int kDefaultChar = 0x20;
// Far more than any font file of ours; a bigger file is not one.
constexpr qsizetype kMaxFontFileSize = 1 << 20;

// Reads the file without following a link. Returns an empty array when it cannot.
QByteArray readPlainFile(const QString &path)
{
    try {
        TFileReader file(path, TLinks::NotFollowed);
        return file.isRegular() ? file.readAll(kMaxFontFileSize) : QByteArray();
    } catch (const TFileError &) {
        return QByteArray();
    }
}

TGlyphSet glyphsFor(const QString &fontFile, const QString &resourceName)
{
    const QByteArray extracted = readPlainFile(fontFile);
    if (!extracted.isEmpty()) {
        try {
            return readFonFile(extracted, fontFile);
        } catch (const TKelvaneError &) {
            // A damaged copy: the program's own bytes serve.
        }
    }
    return readFonFile(nfoFontResource(resourceName), resourceName);
}

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

// Two hexadecimal digits of the value.
void appendHex(QByteArray &bdf, std::uint8_t value, const char *digits = kUpperHex)
{
    bdf += digits[value >> 4];
    bdf += digits[value & 15];
}

// The face that registration hands to Qt: a BDF bitmap font with one 8 x 12 glyph for each of
// the 256 byte values, at the character TByteText gives that byte, and the character glyphs
// of the other tables at their characters. Bytes without a glyph get the blank default
// character.
QByteArray nfoBdfFont(const TGlyphSet &glyphs, const TCharacterGlyphs &characters)
{
    const QByteArray family = nfoFontFaceName().toLatin1();
    // An XLFD field cannot hold a hyphen; the family name proper is the FAMILY_NAME property.
    QByteArray xlfdFamily = family;
    xlfdFamily.replace('-', ' ');

    QByteArray bdf;
    bdf.reserve(40000);
    const auto line = [&bdf](const QByteArray &text) {
        bdf += text;
        bdf += '\n';
    };
    line("STARTFONT 2.1");
    line("FONT -Kelvane-" + xlfdFamily + "-Medium-R-Normal--12-90-96-96-C-80-ISO10646-1");
    line("SIZE 9 96 96");
    line("FONTBOUNDINGBOX 8 12 0 -2");
    line("STARTPROPERTIES 17");
    line("FOUNDRY \"Kelvane\"");
    line("FAMILY_NAME \"" + family + '"');
    line("WEIGHT_NAME \"Medium\"");
    line("SLANT \"R\"");
    line("SETWIDTH_NAME \"Normal\"");
    line("ADD_STYLE_NAME \"\"");
    line("PIXEL_SIZE 12");
    line("POINT_SIZE 90");
    line("RESOLUTION_X 96");
    line("RESOLUTION_Y 96");
    line("SPACING \"C\""); // character cell: every glyph fills its 8 x 12 box
    line("AVERAGE_WIDTH 80");
    line("CHARSET_REGISTRY \"ISO10646\"");
    line("CHARSET_ENCODING \"1\"");
    line("FONT_ASCENT " + QByteArray::number(kAscent));
    line("FONT_DESCENT " + QByteArray::number(kDescent));
    line("DEFAULT_CHAR " + QByteArray::number(int(TByteText::toChar(kDefaultChar))));
    line("ENDPROPERTIES");
    line("CHARS " + QByteArray::number(256 + qsizetype(characters.size())));

    const auto glyph = [&bdf](const QByteArray &name, int ch, const TGlyphSet::TRows &rows) {
        // Built by appending: this runs at every start.
        bdf += "STARTCHAR ";
        bdf += name;
        bdf += "\nENCODING ";
        bdf += QByteArray::number(ch);
        // 8 pixels at 9 points and 96 pixels per inch
        bdf += "\nSWIDTH 667 0\nDWIDTH 8 0\nBBX 8 12 0 -2\nBITMAP\n";
        for (const std::uint8_t row : rows) {
            appendHex(bdf, row);
            bdf += '\n';
        }
        bdf += "ENDCHAR\n";
    };
    const TGlyphSet::TRows blank {};
    for (int code = 0; code < 256; ++code) {
        QByteArray name = "byte";
        appendHex(name, std::uint8_t(code), kLowerHex);
        glyph(name, int(TByteText::toChar(uchar(code))),
              glyphs.present[code] ? glyphs.glyphs[code] : blank);
    }
    for (const auto &[ch, rows] : characters) {
        // Where the text area draws it (control codes and the soft hyphen aside).
        const char16_t at = TEncodingText::drawnAt(ch);
        QByteArray name = "u";
        appendHex(name, std::uint8_t(at >> 8));
        appendHex(name, std::uint8_t(at & 0xFF));
        glyph(name, int(at), rows);
    }
    line("ENDFONT");
    return bdf;
}

} // namespace

bool registerNfoFont(const QString &fontFile, const QString &resourceName)
{
    if (gFontId >= 0)
        return true;
    // Fonts need the GUI side of Qt; a program without it has nothing to show them in.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    try {
        const TGlyphSet glyphs = glyphsFor(fontFile, resourceName);
        TCharacterGlyphs characters;
        try {
            characters = characterGlyphs();
        } catch (const TKelvaneError &) {
            // Without them the other tables' characters show in a substitute font.
        }
        gFontId = QFontDatabase::addApplicationFontFromData(nfoBdfFont(glyphs, characters));
    } catch (...) {
        // Neither the file nor the program holds a sound font: the substitute font serves.
        return false;
    }
    return gFontId >= 0;
}

void unregisterNfoFont()
{
    if (gFontId < 0)
        return;
    QFontDatabase::removeApplicationFont(gFontId);
    gFontId = -1;
}
