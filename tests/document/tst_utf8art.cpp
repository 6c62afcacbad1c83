// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 text art: which files are read as code page 437 cells, the cells written back as
// UTF-8, and the decoder fed a file piece by piece.
#include "document/utf8art.h"

#include "platform/bytetext.h"

#include <QTest>

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

const QByteArray kMark = QByteArrayLiteral("\xEF\xBB\xBF");

// A small box with shades, as a UTF-8 release note draws it, and its cells.
const QString kBox = QStringLiteral(u"┌──┐\r\n│░▓│\r\n└──┘");
const QByteArray kBoxCells
    = QByteArrayLiteral("\xDA\xC4\xC4\xBF\r\n\xB3\xB0\xB2\xB3\r\n\xC0\xC4\xC4\xD9");

bool isControlCell(int byte)
{
    return (byte > 0 && byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
        || byte == 0x7F;
}

// How the control cells 01-1F (but tab, LF, CR) and 7F are written.
enum class TForm { Pictures, ControlCodes };

// Every cell's character once (the pictures of CR and LF stand for line breaks, which have
// no cell of their own), with real line breaks and a tab, and its bytes.
QString everyCell(TForm form = TForm::Pictures)
{
    QString text;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == '\r' || byte == '\n')
            continue;
        const bool code = form == TForm::ControlCodes && isControlCell(byte);
        text += QChar(code ? char16_t(byte) : TByteText::toChar(uchar(byte)));
    }
    return text + QStringLiteral("\r\n\t\n");
}

QByteArray everyCellBytes()
{
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n')
            bytes += char(byte);
    }
    return bytes + "\r\n\t\n";
}

// The decoder's output for the file fed in pieces of the given size.
struct TDecoded
{
    QByteArray bytes;
    TFileEncoding encoding;
    bool failed;
};

TDecoded decodeInPieces(const QByteArray &file, qsizetype pieceSize)
{
    TUtf8ArtDecoder decoder;
    TDecoded decoded;
    for (qsizetype at = 0; at < file.size() && !decoder.failed(); at += pieceSize)
        decoded.bytes
            += decoder.feed(QByteArrayView(file).sliced(at, std::min(pieceSize, file.size() - at)));
    decoded.bytes += decoder.finish();
    decoded.encoding = decoder.encoding();
    decoded.failed = decoder.failed();
    return decoded;
}

} // namespace

Q_DECLARE_METATYPE(TFileEncoding)

class TestUtf8Art : public QObject
{
    Q_OBJECT

private slots:
    void whichFilesAreArt_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TFileEncoding>("read"); // Cp437: the bytes as they are
        QTest::addColumn<QByteArray>("cells"); // for art

        QTest::newRow("box, CR LF, with the mark")
            << kMark + utf8(kBox) << TFileEncoding::Utf8WithMark << kBoxCells;
        QTest::newRow("box, LF, without the mark")
            << utf8(kBox).replace("\r\n", "\n") << TFileEncoding::Utf8.withLfLineEnds()
            << QByteArray(kBoxCells).replace("\r\n", "\n");
        QTest::newRow("every cell") << utf8(everyCell()) << TFileEncoding::Utf8 << everyCellBytes();
        QTest::newRow("NUL, tab and no-break space")
            << utf8(QStringLiteral(u"a\u0000\tb\u00A0█")) << TFileEncoding::Utf8
            << QByteArray("a\0\tb\xFF\xDB", 6);
        QTest::newRow("a lone CR stays a line break")
            << utf8(QStringLiteral(u"█\r█")) << TFileEncoding::Utf8 << QByteArray("\xDB\r\xDB");
        QTest::newRow("the mark and ASCII")
            << kMark + "plain" << TFileEncoding::Utf8WithMark << QByteArray("plain");
        QTest::newRow("the mark alone") << kMark << TFileEncoding::Utf8WithMark << QByteArray();
        QTest::newRow("ASCII, then one block")
            << QByteArray(300, 'x') + utf8(QStringLiteral(u"█")) << TFileEncoding::Utf8
            << QByteArray(300, 'x') + "\xDB";

        QTest::newRow("pure ASCII")
            << QByteArray("just text\r\n") << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("empty") << QByteArray() << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("code page 437 art") << kBoxCells << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("Latin-1, not UTF-8")
            << QByteArray("caf\xE9 cr\xE8me \xDA\xC4") << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("a CJK character")
            << utf8(kBox + QStringLiteral(u" 中")) << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("the euro sign")
            << utf8(QStringLiteral(u"█ 5 €")) << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("beyond the BMP")
            << utf8(QStringLiteral(u"█ 😀")) << TFileEncoding::Cp437 << QByteArray();
        // U+0001 and U+263A would share the cell 0x01: the file could not be written back.
        QTest::newRow("U+0001 and U+263A")
            << utf8(QStringLiteral(u"\u0001 \u263A █")) << TFileEncoding::Cp437 << QByteArray();
        // Converters from code page 437 write the control cells as control codes: the file
        // uses them throughout, and they are written back so.
        QTest::newRow("escape code") << utf8(QStringLiteral(u"\u001B[0m█"))
                                     << TFileEncoding::Utf8Controls << QByteArray("\x1B[0m\xDB");
        QTest::newRow("delete") << utf8(QStringLiteral(u"█\u007F")) << TFileEncoding::Utf8Controls
                                << QByteArray("\xDB\x7F");
        QTest::newRow("end-of-file mark after the art, with the mark")
            << kMark + utf8(QStringLiteral(u"░▒▓\t█\r\n\u001A"))
            << TFileEncoding::Utf8ControlsWithMark << QByteArray("\xB0\xB1\xB2\t\xDB\r\n\x1A");
        QTest::newRow("every cell, control cells as control codes")
            << utf8(everyCell(TForm::ControlCodes)) << TFileEncoding::Utf8Controls
            << everyCellBytes();
        QTest::newRow("a control code and the picture of another cell")
            << utf8(QStringLiteral(u"\u0004 \u263A █")) << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("the picture of delete, then its control code")
            << utf8(QStringLiteral(u"⌂ █ \u007F")) << TFileEncoding::Cp437 << QByteArray();
        // The pictures of CR and LF: those cells are line breaks in the document.
        QTest::newRow("the note picture of CR")
            << utf8(QStringLiteral(u"█ ♪")) << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("the picture of LF")
            << utf8(QStringLiteral(u"█ ◙")) << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("the mark inside")
            << utf8(QStringLiteral(u"█")) + kMark << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("the mark twice") << kMark + kMark << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("overlong NUL")
            << utf8(QStringLiteral(u"█")) + "\xC0\x80" << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("overlong three bytes")
            << QByteArray("\xE0\x81\x81") << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("surrogate")
            << utf8(QStringLiteral(u"█")) + "\xED\xA0\x80" << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("cut at the end")
            << utf8(QStringLiteral(u"██")).chopped(1) << TFileEncoding::Cp437 << QByteArray();
        QTest::newRow("a stray continuation byte")
            << QByteArray("ab\x80") << TFileEncoding::Cp437 << QByteArray();
    }
    void whichFilesAreArt()
    {
        QFETCH(QByteArray, file);
        QFETCH(TFileEncoding, read);
        QFETCH(QByteArray, cells);
        const std::optional<TUtf8Art> art = asCp437Art(file);
        QCOMPARE(art.has_value(), read != TFileEncoding::Cp437);
        if (!art)
            return;
        QCOMPARE(art->cp437, cells);
        QCOMPARE(art->encoding, read);
        // Nothing is lost: the cells written back are the file.
        QCOMPARE(encodedForFile(art->cp437, art->encoding), file);
    }

    // Written back through Qt's own UTF-8 encoder, each cell is its character.
    void cellsAsUtf8()
    {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all += char(byte);
        QString pictures;
        QString controlCodes;
        for (int byte = 0; byte < 256; ++byte) {
            const bool kept = byte == '\r' || byte == '\n' || byte == '\t';
            const QChar ch(kept ? char16_t(byte) : TByteText::toChar(uchar(byte)));
            pictures += ch;
            controlCodes += isControlCell(byte) ? QChar(byte) : ch;
        }
        QCOMPARE(encodedForFile(all, TFileEncoding::Cp437), all);
        QCOMPARE(encodedForFile(all, TFileEncoding::Utf8), utf8(pictures));
        QCOMPARE(encodedForFile(all, TFileEncoding::Utf8WithMark), kMark + utf8(pictures));
        QCOMPARE(encodedForFile(all, TFileEncoding::Utf8Controls), utf8(controlCodes));
        QCOMPARE(encodedForFile(all, TFileEncoding::Utf8ControlsWithMark),
                 kMark + utf8(controlCodes));
        // Held line breaks are CR LF; a file of LF line ends gets LF alone, a lone CR stays.
        QCOMPARE(encodedForFile("a\r\n\r\nb\r", TFileEncoding::Utf8.withLfLineEnds()),
                 QByteArray("a\n\nb\r"));
    }

    // However the file is cut into pieces (a character or the mark split between two reads),
    // the decoder gives what it gives for the whole.
    void piecesGiveTheWhole_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("box with the mark") << kMark + utf8(kBox);
        QTest::newRow("every cell") << utf8(everyCell());
        QTest::newRow("ASCII, then four-byte characters") << utf8(QStringLiteral(u"ab😀█"));
        QTest::newRow("ASCII, then a cut character") << QByteArray("abc\xE2\x96");
        // Read two bytes at a time, the mark starts a piece, but not the file.
        QTest::newRow("ASCII, then the mark, then art") << "ab" + kMark + utf8(kBox);
        QTest::newRow("Latin-1") << QByteArray("caf\xE9 \xDA\xC4");
        QTest::newRow("art, then a CJK character") << utf8(kBox + QStringLiteral(u"中"));
        QTest::newRow("art with control codes, then a picture of a control cell")
            << utf8(kBox + QStringLiteral(u"\u0001\u0002☻"));
    }
    void piecesGiveTheWhole()
    {
        QFETCH(QByteArray, file);
        const TDecoded whole = decodeInPieces(file, file.size() + 1);
        for (qsizetype size = 1; size <= 5; ++size) {
            const TDecoded pieces = decodeInPieces(file, size);
            QCOMPARE(pieces.failed, whole.failed);
            QCOMPARE(pieces.encoding, whole.encoding);
            if (!whole.failed)
                QCOMPARE(pieces.bytes, whole.bytes);
        }
        // Raw files pass whole; art that fails after it was taken for art says so.
        const std::optional<TUtf8Art> art = asCp437Art(file);
        if (!art && !whole.failed)
            QCOMPARE(whole.bytes, file);
    }

    // The decoder of a raw reading passes every byte.
    void rawReadingPassesEveryByte()
    {
        TUtf8ArtDecoder decoder(TUtf8ArtDecoder::TMode::Raw);
        const QByteArray file = kMark + utf8(kBox);
        QCOMPARE(decoder.feed(file).toByteArray(), file);
        QVERIFY(decoder.finish().isEmpty());
        QCOMPARE(decoder.encoding(), TFileEncoding::Cp437);
    }
};

QTEST_GUILESS_MAIN(TestUtf8Art)
#include "tst_utf8art.moc"
