// SPDX-License-Identifier: GPL-3.0-or-later
// A reader that is not ours: FreeType must take the embedded font file as a real Windows
// raster font with our glyphs.
#include "glyphdata.h"

#include <QFile>
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

// Opens the font resource in FreeType once and checks that one face in three ways: its general
// properties, its Windows header fields and the bitmap of each code from 1 to 254. The setup must
// succeed first, because the test slots and the cleanup all work on the same library and face.
// Expected bitmaps come from TGlyphData, so the font file's bytes are measured against the glyph
// source and not against a second reading of the file.
class TestFonFreeType : public QObject
{
    Q_OBJECT

private:
    // FT_New_Memory_Face does not copy its buffer, so these bytes must stay in place and unchanged
    // until FT_Done_Face.
    QByteArray FFont;
    TGlyphSet FGlyphs;
    FT_Library FLibrary = nullptr;
    FT_Face FFace = nullptr;

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(":/FONTS/NFOFONT"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        FFont = file.readAll();
        FGlyphs = TGlyphData::sourceGlyphs();
        QCOMPARE(FT_Init_FreeType(&FLibrary), 0);
        QCOMPARE(FT_New_Memory_Face(FLibrary, reinterpret_cast<const FT_Byte *>(FFont.constData()),
                                    FT_Long(FFont.size()), 0, &FFace),
                 0);
    }

    void cleanupTestCase()
    {
        // The face goes before its library: FT_Done_FreeType also destroys faces still open, which
        // would leave FFace dangling.
        FT_Done_Face(FFace);
        FT_Done_FreeType(FLibrary);
    }

    void isOneFixedPitchRasterFaceOfOneStrike()
    {
        QCOMPARE(FFace->num_faces, 1);
        QCOMPARE(QByteArray(FFace->family_name), QByteArray("ZIR Ariz Udez-Ivadade..."));
        QVERIFY(FT_IS_FIXED_WIDTH(FFace));
        QVERIFY(!FT_IS_SCALABLE(FFace));
        QCOMPARE(FFace->num_fixed_sizes, 1);
        QCOMPARE(FFace->available_sizes[0].width, FT_Short(8));
        QCOMPARE(FFace->available_sizes[0].height, FT_Short(12));
    }

    void headerAsFreeTypeReadsIt()
    {
        FT_WinFNT_HeaderRec header {};
        QCOMPARE(FT_Get_WinFNT_Header(FFace, &header), 0);
        QCOMPARE(header.version, FT_UShort(0x0200));
        QCOMPARE(header.charset, FT_Byte(FT_WinFNT_ID_OEM));
        QCOMPARE(header.pixel_width, FT_UShort(8));
        QCOMPARE(header.pixel_height, FT_UShort(12));
        QCOMPARE(header.ascent, FT_UShort(10));
        QCOMPARE(header.internal_leading, FT_UShort(0));
        QCOMPARE(header.external_leading, FT_UShort(0));
        QCOMPARE(header.first_char, FT_Byte(1));
        QCOMPARE(header.last_char, FT_Byte(254));
        QCOMPARE(header.default_char, FT_Byte(31));
        // In a Windows font header a set lowest bit means variable pitch, so a fixed pitch font
        // has 0 here.
        QCOMPARE(header.pitch_and_family & 1, 0);
    }

    void everyGlyphEqualsTheSource()
    {
        QCOMPARE(FT_Select_Size(FFace, 0), 0);
        QVERIFY(FFace->num_charmaps >= 1);
        QCOMPARE(FT_Set_Charmap(FFace, FFace->charmaps[0]), 0);
        // Index 0 is FreeType's missing glyph: the codes on either side of 1 to 254 must map to
        // nothing.
        QCOMPARE(FT_Get_Char_Index(FFace, 0x00), FT_UInt(0));
        QCOMPARE(FT_Get_Char_Index(FFace, 0xFF), FT_UInt(0));
        for (int code = 1; code <= 254; ++code) {
            const QByteArray what = "code " + QByteArray::number(code);
            const FT_UInt index = FT_Get_Char_Index(FFace, FT_ULong(code));
            QVERIFY2(index != 0, what.constData());
            QCOMPARE(FT_Load_Glyph(FFace, index, FT_LOAD_DEFAULT), 0);
            const FT_GlyphSlot slot = FFace->glyph;
            QCOMPARE(slot->format, FT_GLYPH_FORMAT_BITMAP);
            // Advances are in 26.6 fixed point, so 8 pixels are 8 * 64 = 512 units.
            QCOMPARE(slot->advance.x, FT_Pos(8 * 64));
            QCOMPARE(slot->bitmap_top, 10);
            const FT_Bitmap &bitmap = slot->bitmap;
            QCOMPARE(bitmap.pixel_mode, FT_Byte(FT_PIXEL_MODE_MONO));
            QCOMPARE(bitmap.width, 8u);
            QCOMPARE(bitmap.rows, 12u);
            // Rows are stepped by the bitmap's pitch, which need not be the single byte that 8
            // mono pixels fill. Bit 7 is the leftmost pixel in this format, so comparing whole
            // bytes checks the bit order too.
            for (int row = 0; row < 12; ++row)
                QVERIFY2(bitmap.buffer[row * bitmap.pitch] == FGlyphs.glyphs[code][row],
                         what.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestFonFreeType)
#include "tst_fonfreetype.moc"
