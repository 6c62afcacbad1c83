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

// Every cell's character once (the pictures of CR and LF stand for line breaks, which have
// no cell of their own), with real line breaks and a tab, and its bytes.
QString everyCell()
{
    QString text;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n')
            text += QChar(TByteText::toChar(uchar(byte)));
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

enum class TRead { Art, ArtWithMark, Raw };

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

Q_DECLARE_METATYPE(TRead)

class TestUtf8Art : public QObject
{
    Q_OBJECT

private slots:
    void whichFilesAreArt_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TRead>("read");
        QTest::addColumn<QByteArray>("cells"); // for art

        QTest::newRow("box, CR LF, with the mark")
            << kMark + utf8(kBox) << TRead::ArtWithMark << kBoxCells;
        QTest::newRow("box, LF, without the mark") << utf8(kBox).replace("\r\n", "\n") << TRead::Art
                                                   << QByteArray(kBoxCells).replace("\r\n", "\n");
        QTest::newRow("every cell") << utf8(everyCell()) << TRead::Art << everyCellBytes();
        QTest::newRow("NUL, tab and no-break space")
            << utf8(QStringLiteral(u"a\u0000\tb\u00A0█")) << TRead::Art
            << QByteArray("a\0\tb\xFF\xDB", 6);
        QTest::newRow("a lone CR stays a line break")
            << utf8(QStringLiteral(u"█\r█")) << TRead::Art << QByteArray("\xDB\r\xDB");
        QTest::newRow("the mark and ASCII")
            << kMark + "plain" << TRead::ArtWithMark << QByteArray("plain");
        QTest::newRow("the mark alone") << kMark << TRead::ArtWithMark << QByteArray();
        QTest::newRow("ASCII, then one block") << QByteArray(300, 'x') + utf8(QStringLiteral(u"█"))
                                               << TRead::Art << QByteArray(300, 'x') + "\xDB";

        QTest::newRow("pure ASCII") << QByteArray("just text\r\n") << TRead::Raw << QByteArray();
        QTest::newRow("empty") << QByteArray() << TRead::Raw << QByteArray();
        QTest::newRow("code page 437 art") << kBoxCells << TRead::Raw << QByteArray();
        QTest::newRow("Latin-1, not UTF-8")
            << QByteArray("caf\xE9 cr\xE8me \xDA\xC4") << TRead::Raw << QByteArray();
        QTest::newRow("a CJK character")
            << utf8(kBox + QStringLiteral(u" 中")) << TRead::Raw << QByteArray();
        QTest::newRow("the euro sign")
            << utf8(QStringLiteral(u"█ 5 €")) << TRead::Raw << QByteArray();
        QTest::newRow("beyond the BMP")
            << utf8(QStringLiteral(u"█ 😀")) << TRead::Raw << QByteArray();
        // U+0001 and U+263A would share the cell 0x01: the file could not be written back.
        QTest::newRow("U+0001 and U+263A")
            << utf8(QStringLiteral(u"\u0001 \u263A █")) << TRead::Raw << QByteArray();
        QTest::newRow("escape code")
            << utf8(QStringLiteral(u"\u001B[0m█")) << TRead::Raw << QByteArray();
        QTest::newRow("delete") << utf8(QStringLiteral(u"█\u007F")) << TRead::Raw << QByteArray();
        // The pictures of CR and LF: those cells are line breaks in the document.
        QTest::newRow("the note picture of CR")
            << utf8(QStringLiteral(u"█ ♪")) << TRead::Raw << QByteArray();
        QTest::newRow("the picture of LF")
            << utf8(QStringLiteral(u"█ ◙")) << TRead::Raw << QByteArray();
        QTest::newRow("the mark inside")
            << utf8(QStringLiteral(u"█")) + kMark << TRead::Raw << QByteArray();
        QTest::newRow("the mark twice") << kMark + kMark << TRead::Raw << QByteArray();
        QTest::newRow("overlong NUL")
            << utf8(QStringLiteral(u"█")) + "\xC0\x80" << TRead::Raw << QByteArray();
        QTest::newRow("overlong three bytes")
            << QByteArray("\xE0\x81\x81") << TRead::Raw << QByteArray();
        QTest::newRow("surrogate")
            << utf8(QStringLiteral(u"█")) + "\xED\xA0\x80" << TRead::Raw << QByteArray();
        QTest::newRow("cut at the end")
            << utf8(QStringLiteral(u"██")).chopped(1) << TRead::Raw << QByteArray();
        QTest::newRow("a stray continuation byte")
            << QByteArray("ab\x80") << TRead::Raw << QByteArray();
    }
    void whichFilesAreArt()
    {
        QFETCH(QByteArray, file);
        QFETCH(TRead, read);
        QFETCH(QByteArray, cells);
        const std::optional<TUtf8Art> art = asCp437Art(file);
        QCOMPARE(art.has_value(), read != TRead::Raw);
        if (!art)
            return;
        QCOMPARE(art->cp437, cells);
        QCOMPARE(art->byteOrderMark, read == TRead::ArtWithMark);
        // Nothing is lost: the cells written back are the file.
        QCOMPARE(utf8FromCp437(art->cp437, art->byteOrderMark), file);
    }

    // Written back through Qt's own UTF-8 encoder, each cell is its character.
    void cellsAsUtf8()
    {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all += char(byte);
        QString expected;
        for (int byte = 0; byte < 256; ++byte) {
            const bool kept = byte == '\r' || byte == '\n' || byte == '\t';
            expected += QChar(kept ? char16_t(byte) : TByteText::toChar(uchar(byte)));
        }
        QCOMPARE(utf8FromCp437(all, false), utf8(expected));
        QCOMPARE(utf8FromCp437(all, true), kMark + utf8(expected));
        QCOMPARE(encodedForFile(all, TFileEncoding::Cp437), all);
        QCOMPARE(encodedForFile(all, TFileEncoding::Utf8WithMark), kMark + utf8(expected));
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
        QTest::newRow("Latin-1") << QByteArray("caf\xE9 \xDA\xC4");
        QTest::newRow("art, then a CJK character") << utf8(kBox + QStringLiteral(u"中"));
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
