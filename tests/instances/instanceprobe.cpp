// SPDX-License-Identifier: GPL-3.0-or-later
#include "instanceprobe.h"

#include "app/mKelvane.h"
#include "app/textarea/textarea.h"
#include "displayfont/nfofont.h"
#include "document/document.h"
#include "font/fonfile.h"

#include <QFontInfo>
#include <QTest>

namespace TInstanceProbe {

// Checks by pixels that a window's text area draws the display face. checkFaceIsDrawn sets the
// probe text, waits for exposure, compares the font family and grabs the viewport; showsFaceGlyphs
// then searches that grab for codes 1 and 2 side by side, a pair both probe lines hold.
QByteArray probeText()
{
    return QByteArrayLiteral("    \x01\x02\x0E\x0F\xB1\xB2\r\n    \x01\x02");
}

bool showsFaceGlyphs(const QImage &shown, const QColor &background)
{
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    const TGlyphSet glyphs = readFonFile(nfoFontResource(QStringLiteral("NFOFONT")));
    // Alpha is forced opaque here and in inkAt, so only the color decides what is ink.
    const QRgb paper = background.rgb() | 0xFF000000u;
    const auto inkAt = [&](int x, int y) { return (image.pixel(x, y) | 0xFF000000u) != paper; };
    constexpr int kWidth = 2 * TGlyphSet::kWidth;
    // Tries every offset, so the text's position need not be known; an image smaller than the pair
    // gives false.
    for (int top = 0; top + TGlyphSet::kHeight <= image.height(); ++top) {
        for (int left = 0; left + kWidth <= image.width(); ++left) {
            bool same = true;
            for (int row = 0; same && row < TGlyphSet::kHeight; ++row) {
                for (int column = 0; same && column < kWidth; ++column) {
                    // Columns below TGlyphSet::kWidth test code 1; column kWidth itself is column
                    // 0 of code 2.
                    const int code = 1 + column / TGlyphSet::kWidth;
                    // Blank pixels must match too, so a solid block of ink does not pass.
                    same = glyphs.pixel(code, row, column % TGlyphSet::kWidth)
                        == inkAt(left + column, top + row);
                }
            }
            if (same)
                return true;
        }
    }
    return false;
}

QString checkFaceIsDrawn(TKelvane &window)
{
    TTextArea *area = window.textArea();
    area->document()->setText(probeText());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QStringLiteral("the window was never shown");
    area->clearFocus(); // no caret over the text
    QCoreApplication::processEvents();

    // QFontInfo names the font really in use, so a substituted one shows up here.
    const QString family = QFontInfo(area->font()).family();
    if (family != nfoFontFaceName())
        return QStringLiteral("the text area has the font \"%1\"").arg(family);
    const QImage image = area->viewport()->grab().toImage();
    if (!showsFaceGlyphs(image, area->backgroundColor()))
        return QStringLiteral("the text area does not show the display face's glyphs");
    return QString();
}

} // namespace TInstanceProbe
