// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonfile.h"

#include "base/errors.h"

#include <cstring>

using namespace TFonLayout;

namespace {

constexpr int kFaceNameLength = int(sizeof(kFonFaceName)) - 1;
constexpr int kGlyphCount = kLastChar - kFirstChar + 1;
constexpr int kAlignmentShift = 4;
constexpr int kFntVersion = 0x0200;
// The FNT header's size field: the font resource up to the face name's last character (the
// face name's NUL and the fill byte lie beyond it).
constexpr int kFntSizeField = 4222;

class TWriter
{
public:
    explicit TWriter(QByteArray &bytes) : FBytes(bytes) { }
    void u8(int offset, int value) { FBytes[offset] = char(value & 0xFF); }
    void u16(int offset, int value)
    {
        u8(offset, value);
        u8(offset + 1, value >> 8);
    }
    void u32(int offset, quint32 value)
    {
        u16(offset, int(value & 0xFFFF));
        u16(offset + 2, int(value >> 16));
    }
    void text(int offset, const char *text, int length)
    {
        std::memcpy(FBytes.data() + offset, text, size_t(length));
    }

private:
    QByteArray &FBytes;
};

void writeDosHeaderAndStub(TWriter &w)
{
    w.text(0, "MZ", 2);
    w.u16(2, 128); // bytes in the last (only) 512-byte page of the DOS image: header + stub
    w.u16(4, 1); // pages
    w.u16(8, 4); // header size in paragraphs
    w.u16(10, 0x0010); // extra paragraphs needed: room for the stack
    w.u16(12, 0xFFFF);
    w.u16(16, 0x0140); // SP at the end of the stub and its extra room; SS, IP and CS stay 0
    w.u16(24, 0x0040); // relocation table offset 0x40 marks a new-style executable
    w.u32(60, kNeHeader);

    // The stub: DS = CS, print the "$"-terminated text behind the code, exit with code 1.
    static const unsigned char code[] = {
        0x0E, // push cs
        0x1F, // pop ds
        0xBA, 0x0E, 0x00, // mov dx, 14 (the text)
        0xB4, 0x09, // mov ah, 9 (print string)
        0xCD, 0x21, // int 21h
        0xB8, 0x01, 0x4C, // mov ax, 4C01h (exit, code 1)
        0xCD, 0x21, // int 21h
    };
    static_assert(sizeof(code) == 14);
    static const char message[] = "This program requires Microsoft Windows.\r\n$";
    w.text(64, reinterpret_cast<const char *>(code), int(sizeof(code)));
    w.text(64 + int(sizeof(code)), message, int(sizeof(message)) - 1);
}

void writeNeHeader(TWriter &w)
{
    const int h = kNeHeader;
    w.text(h + 0, "NE", 2);
    w.u8(h + 2, 5); // linker version
    w.u8(h + 3, 60); // linker revision
    w.u16(h + 4, kEntryTable - h);
    w.u16(h + 6, 1); // entry table length
    w.u16(h + 12, 0x8300); // library module, uses the Windows interface
    w.u16(h + 32, 1 + kFaceNameLength + 2 + 1); // non-resident name table: 28 bytes
    w.u16(h + 34, kResourceTable - h); // segment table (empty)
    w.u16(h + 36, kResourceTable - h);
    w.u16(h + 38, kResidentNames - h);
    w.u16(h + 40, kEntryTable - h); // module references (none)
    w.u16(h + 42, kEntryTable - h); // imported names (none)
    w.u32(h + 44, kNonResidentNames);
    w.u16(h + 50, kAlignmentShift);
    w.u8(h + 54, 2); // target system: Windows
    w.u16(h + 62, 0x0300); // expected Windows version 3.0
}

void writeResourceTable(TWriter &w)
{
    const int t = kResourceTable;
    w.u16(t + 0, kAlignmentShift);
    // Type "font directory": one resource, named "FONTDIR".
    w.u16(t + 2, 0x8007);
    w.u16(t + 4, 1);
    w.u16(t + 10, kFontDirectory >> kAlignmentShift);
    w.u16(t + 12, kFontDirectorySize >> kAlignmentShift);
    w.u16(t + 14, 0x0C50); // movable, shared, preloaded
    w.u16(t + 16, 44); // name at this table offset
    // Type "font": one resource, integer ID 1.
    w.u16(t + 22, 0x8008);
    w.u16(t + 24, 1);
    w.u16(t + 30, kFont >> kAlignmentShift);
    w.u16(t + 32, kFontSize >> kAlignmentShift);
    w.u16(t + 34, 0x1C30); // movable, shared, discardable
    w.u16(t + 36, 0x8001);
    // t + 42: the zero type ending the types; then the resource names.
    w.u8(t + 44, 7);
    w.text(t + 45, "FONTDIR", 7);
}

void writeNameTables(TWriter &w)
{
    w.u8(kResidentNames, 5);
    w.text(kResidentNames + 1, "     ", 5); // the module name: five blanks; ordinal 0
    // kEntryTable: one zero byte, no entries.
    w.u8(kNonResidentNames, kFaceNameLength);
    w.text(kNonResidentNames + 1, kFonFaceName, kFaceNameLength); // ordinal 0, then the end
}

void writeFont(TWriter &w, const TGlyphSet &glyphs)
{
    const int f = kFont;
    w.u16(f + 0, kFntVersion);
    w.u32(f + 2, kFntSizeField);
    static const char notice[] = "Ostreva Kelvane display font, drawn by its own team";
    static_assert(sizeof(notice) - 1 <= 60);
    w.text(f + 6, "                                                            ", 60);
    w.text(f + 6, notice, int(sizeof(notice)) - 1);
    // f + 66: type 0, a raster font with its bitmaps in the resource.
    w.u16(f + 68, 9); // points
    w.u16(f + 70, 96); // vertical resolution
    w.u16(f + 72, 96); // horizontal resolution
    w.u16(f + 74, 10); // ascent: the baseline lies under row 9
    // Internal and external leading 0, so lines lie exactly 12 pixels apart; no italic,
    // underline or strike-out.
    w.u16(f + 83, 400); // weight: normal
    w.u8(f + 85, 255); // character set: OEM
    w.u16(f + 86, TGlyphSet::kWidth);
    w.u16(f + 88, TGlyphSet::kHeight);
    w.u8(f + 90, 0x30); // modern family; the low bit clear means fixed pitch
    w.u16(f + 91, TGlyphSet::kWidth); // average width
    w.u16(f + 93, TGlyphSet::kWidth); // maximum width
    w.u8(f + 95, kFirstChar);
    w.u8(f + 96, kLastChar);
    w.u8(f + 97, 0x20 - kFirstChar); // default character, the blank
    w.u8(f + 98, 0x20 - kFirstChar); // break character, the blank
    w.u16(f + 99, kGlyphCount); // width bytes: one byte per glyph row
    w.u32(f + 105, kFaceName);
    w.u32(f + 113, kBitmaps);

    // One entry per character and a closing one, which points at a blank bitmap.
    for (int i = 0; i <= kGlyphCount; ++i) {
        const int entry = f + kCharTable + 4 * i;
        const int bitmap = kBitmaps + TGlyphSet::kHeight * i;
        w.u16(entry, TGlyphSet::kWidth);
        w.u16(entry + 2, bitmap);
        if (i == kGlyphCount)
            break;
        const TGlyphSet::TRows &rows = glyphs.glyphs[kFirstChar + i];
        for (int row = 0; row < TGlyphSet::kHeight; ++row)
            w.u8(f + bitmap + row, rows[row]);
    }
    w.text(f + kFaceName, kFonFaceName, kFaceNameLength); // then its NUL and one fill byte
}

// Bounded little-endian reads: every read outside the bytes at hand is a damaged file.
class TReader
{
public:
    TReader(QByteArrayView bytes, const QString &fileName) : FBytes(bytes), FFileName(fileName) { }

    [[noreturn]] void fail(const QString &reason) const
    {
        if (FFileName.isEmpty())
            throw TKelvaneError(QStringLiteral("The font file is damaged: %1.").arg(reason));
        throw TKelvaneError(
            QStringLiteral("The font file \"%1\" is damaged: %2.").arg(FFileName, reason));
    }

    qint64 size() const { return FBytes.size(); }

    void require(qint64 offset, qint64 length, const char *what) const
    {
        if (offset < 0 || length < 0 || offset + length > FBytes.size())
            fail(QStringLiteral("the %1 lies beyond the end of the file (%2 bytes)")
                     .arg(QLatin1String(what))
                     .arg(FBytes.size()));
    }
    int u8(qint64 offset, const char *what) const
    {
        require(offset, 1, what);
        return quint8(FBytes[offset]);
    }
    int u16(qint64 offset, const char *what) const
    {
        require(offset, 2, what);
        return quint8(FBytes[offset]) | quint8(FBytes[offset + 1]) << 8;
    }
    qint64 u32(qint64 offset, const char *what) const
    {
        require(offset, 4, what);
        return qint64(u16(offset, what)) | qint64(u16(offset + 2, what)) << 16;
    }

private:
    QByteArrayView FBytes;
    QString FFileName;
};

} // namespace

QByteArray buildFonFile(const TGlyphSet &glyphs)
{
    for (int code = kFirstChar; code <= kLastChar; ++code) {
        if (!glyphs.present.test(code))
            throw TKelvaneError(
                QStringLiteral("The display font has no glyph for code %1.").arg(code));
    }
    QByteArray bytes(kFileSize, '\0');
    TWriter w(bytes);
    writeDosHeaderAndStub(w);
    writeNeHeader(w);
    writeResourceTable(w);
    writeNameTables(w);
    // The font directory: one font, ID 1, the start of its header, no device name, the face.
    w.u16(kFontDirectory + 0, 1);
    w.u16(kFontDirectory + 2, 1);
    writeFont(w, glyphs);
    std::memcpy(bytes.data() + kFontDirectory + 4, bytes.constData() + kFont, 113);
    w.text(kFontDirectory + 4 + 113 + 1, kFonFaceName, kFaceNameLength);
    return bytes;
}

TGlyphSet readFonFile(QByteArrayView bytes, const QString &fileName)
{
    const TReader r(bytes, fileName);
    if (r.size() < 64 || bytes.first(2) != "MZ")
        r.fail(QStringLiteral("it does not start with an executable header"));
    const qint64 ne = r.u32(60, "module header");
    r.require(ne, 64, "module header");
    if (bytes.sliced(ne, 2) != "NE")
        r.fail(QStringLiteral("the module header has no \"NE\" signature"));

    const qint64 table = ne + r.u16(ne + 36, "module header");
    const int shift = r.u16(table, "resource table");
    if (shift > 15)
        r.fail(QStringLiteral("the resource alignment %1 is out of range").arg(shift));

    // Resource types follow one another up to a zero type; each advances the position by at
    // least 8 bytes, and every read is bounded, so a damaged table ends in an error.
    qint64 type = table + 2;
    qint64 fontOffset = -1;
    qint64 fontLength = 0;
    for (;;) {
        const int typeId = r.u16(type, "resource table");
        if (typeId == 0)
            break;
        const int count = r.u16(type + 2, "resource table");
        r.require(type + 8, qint64(count) * 12, "resource table");
        if (typeId == 0x8008 && count > 0) {
            fontOffset = qint64(r.u16(type + 8, "resource table")) << shift;
            fontLength = qint64(r.u16(type + 10, "resource table")) << shift;
            break;
        }
        type += 8 + qint64(count) * 12;
    }
    if (fontOffset < 0)
        r.fail(QStringLiteral("it holds no font resource"));
    r.require(fontOffset, fontLength, "font resource");
    if (fontLength < kFontHeaderSize)
        r.fail(QStringLiteral("the font resource is too short for its header"));

    const qint64 f = fontOffset;
    const int version = r.u16(f, "font header");
    if (version != kFntVersion)
        r.fail(QStringLiteral("the font has format version 0x%1, not 0x0200")
                   .arg(version, 4, 16, QLatin1Char('0')));
    if (r.u16(f + 66, "font header") & 1)
        r.fail(QStringLiteral("the font is a vector font, not a raster font"));
    const int width = r.u16(f + 86, "font header");
    const int height = r.u16(f + 88, "font header");
    if (width != TGlyphSet::kWidth || height != TGlyphSet::kHeight)
        r.fail(QStringLiteral("its cells are %1 x %2 pixels, not 8 x 12").arg(width).arg(height));
    const int first = r.u8(f + 95, "font header");
    const int last = r.u8(f + 96, "font header");
    if (first > last)
        r.fail(
            QStringLiteral("its first character %1 comes after its last, %2").arg(first).arg(last));

    const qint64 count = last - first + 1;
    if (kCharTable + (count + 1) * 4 > fontLength)
        r.fail(QStringLiteral("the character table runs past the end of the font"));
    TGlyphSet set;
    for (int code = first; code <= last; ++code) {
        const qint64 entry = f + kCharTable + 4 * qint64(code - first);
        const int glyphWidth = r.u16(entry, "character table");
        const int offset = r.u16(entry + 2, "character table");
        if (glyphWidth != TGlyphSet::kWidth)
            r.fail(QStringLiteral("the glyph of code %1 is %2 pixels wide, not 8")
                       .arg(code)
                       .arg(glyphWidth));
        if (offset + TGlyphSet::kHeight > fontLength)
            r.fail(QStringLiteral("the bitmap of code %1 lies outside the font").arg(code));
        for (int row = 0; row < TGlyphSet::kHeight; ++row)
            set.glyphs[code][row] = std::uint8_t(r.u8(f + offset + row, "font resource"));
        set.present.set(code);
    }
    return set;
}
