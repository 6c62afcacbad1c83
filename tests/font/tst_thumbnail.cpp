// SPDX-License-Identifier: GPL-3.0-or-later
// The small pictures file managers show for .nfo and .diz files: kelvane-render --thumbnail,
// run as the thumbnailer runs it.
#include "common/scratch.h"
#include "document/utf8art.h"
#include "glyphdata.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves both as the size of a generated document and as the amount the pipe test is ready to
// write.
constexpr qint64 kHugeFile = 50 * 1024 * 1024;

// What one run of the renderer left behind. An exit code of -1 means that it did not start or did
// not end normally; the image is null when the picture could not be loaded.
struct TRun
{
    int exitCode = -1;
    QString errors;
    QImage image;
};

// Waits without a time limit, so a renderer that hangs also hangs the test. After a failed start
// or a crash the defaults of TRun are returned, which callers see as a nonzero exit code with no
// message.
TRun runRender(const QStringList &arguments, const QString &picture)
{
    QProcess process;
    process.start(QStringLiteral(KELVANE_RENDER), arguments);
    TRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    run.image.load(picture);
    return run;
}

// Writes the document to a scratch folder, draws it and loads the result. Extra options go in
// front of --thumbnail.
TRun thumbnail(const QByteArray &document, int side, const QStringList &options = {})
{
    const QString dir = TScratch::folder(QStringLiteral("thumbnail"));
    TScratch::writeFile(dir + QStringLiteral("doc.nfo"), document);
    return runRender(options
                         + QStringList {QStringLiteral("--thumbnail"), QString::number(side),
                                        dir + QStringLiteral("doc.nfo"),
                                        dir + QStringLiteral("doc.png")},
                     dir + QStringLiteral("doc.png"));
}

// lines x columns full blocks.
QByteArray blocks(int columns, int lines)
{
    QByteArray text;
    // The line break goes between lines and not after the last one, so blocks(78, n) is 80 * n - 2
    // bytes long.
    for (int i = 0; i < lines; ++i)
        text += QByteArray(columns, '\xDB') + (i + 1 < lines ? "\r\n" : "");
    return text;
}

// 100 lines of shades, half blocks and box lines, each drawn to a different width and
// starting at a different column, none of them blank.
QList<QByteArray> artLines()
{
    static const char pattern[] = "\xDC\xDF\xB0\xB1\xB2\xDB\xC4\xCD";
    QList<QByteArray> lines;
    for (int i = 0; i < 100; ++i) {
        QByteArray line(i % 7, ' ');
        for (int column = line.size(); column < 40 + i % 37; ++column)
            line += pattern[(i + column) % 8];
        lines.append(line);
    }
    return lines;
}

QByteArray art()
{
    QByteArray text;
    for (const QByteArray &line : artLines())
        text += line + "\r\n";
    return text;
}

QByteArray binary()
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(437);
    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    // fillRange counts in 32-bit words, so the buffer size has to be a multiple of 4.
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// True when the pixel is nearer to the text color than to the background.
bool isInk(QColor pixel, QColor fg, QColor bg)
{
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
            + std::abs(a.blue() - b.blue());
    };
    // An equal distance counts as background. Between black and 192,192,192, a gray of 96 is 288
    // away from both and is no ink, while 97 is 285 from the text color and 291 from black and is
    // ink.
    return distance(pixel, fg) < distance(pixel, bg);
}

} // namespace

// Runs the real renderer as a separate process and judges it by exit code, error output and the
// picture it wrote. Qt Test calls a test once for each row its _data function adds, and QFETCH
// finds the values by column name and type, so both must match. Pictures are checked by computed
// geometry, pixel by pixel, or against the thumbnail of a simpler document.
class TestThumbnail : public QObject
{
    Q_OBJECT

    // The 256-pixel thumbnails of the documents that others are compared with, each drawn
    // once; null when the renderer failed (and the failure is reported).
    QHash<QByteArray, QImage> FExpected;
    // Compare the result with 256-pixel thumbnails, as the side is fixed. The whole document is
    // the key; a failed run is not stored, so the next call tries again.
    QImage thumbnailOf(const QByteArray &document)
    {
        if (!FExpected.contains(document)) {
            const TRun run = thumbnail(document, 256);
            if (run.exitCode != 0) {
                qWarning("%s", qPrintable(run.errors));
                return QImage();
            }
            FExpected.insert(document, run.image);
        }
        return FExpected.value(document);
    }

private slots:
    // Runs before the tests. With SIGPIPE ignored, writing to a pipe whose reader has gone returns
    // an error instead of killing the test program, which readsNoMoreThanTheStart needs to end its
    // loop.
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }

    // drawn: the cells the art takes once blank margins are left out (empty when it depends
    // on the bytes). The picture fits the square, keeps the art's shape, and fills the square
    // as far as a whole factor allows.
    void fitsTheSquare_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("wide at 128") << blocks(80, 5) << 128 << QSize(80, 5);
        QTest::newRow("wide at 256") << blocks(80, 5) << 256 << QSize(80, 5);
        QTest::newRow("tall at 128") << blocks(10, 100) << 128 << QSize(10, 100);
        QTest::newRow("tall at 256") << blocks(10, 100) << 256 << QSize(10, 100);
        QTest::newRow("a whole screen at 256") << blocks(80, 25) << 256 << QSize(80, 25);
        QTest::newRow("a whole screen at 512") << blocks(80, 25) << 512 << QSize(80, 25);
        QTest::newRow("lines past the 100th are cut") << blocks(20, 300) << 128 << QSize(20, 100);
        QTest::newRow("columns past the 80th are cut") << blocks(200, 10) << 256 << QSize(80, 10);
        // Nine tabs with stops every 8 columns reach column 72, which leaves room for 8 of the 20
        // blocks. The blank 72 columns are then trimmed as a margin.
        QTest::newRow("tabs count toward the 80 columns")
            << QByteArray(9, '\t') + blocks(20, 1) << 256 << QSize(8, 1);
        // The ink spans columns 4 to 6 and three lines; the blank line in the middle is part of
        // the art and stays.
        QTest::newRow("blank margins are left out")
            << QByteArray("\r\n    \xDB\xB1   \r\n\r\n      \xDC\r\n\r\n") << 128 << QSize(3, 3);
        QTest::newRow("tiny at 128") << QByteArray("A") << 128 << QSize(1, 1);
        QTest::newRow("tiny at 256") << QByteArray("A") << 256 << QSize(1, 1);
        // With nothing to draw, the picture is expected to have the shape of a single cell.
        QTest::newRow("empty") << QByteArray() << 128 << QSize(1, 1);
        // The length is given because the text holds a null byte, at which a plain string would
        // end. The bytes 0x00 and 0xFF count as blank.
        QTest::newRow("only blank lines")
            << QByteArray("  \r\n\t\n\x00\xFF\r", 9) << 256 << QSize(1, 1);
        QTest::newRow("binary at 128") << binary() << 128 << QSize();
        QTest::newRow("binary at 256") << binary() << 256 << QSize();
        QTest::newRow("a square of one pixel") << blocks(80, 25) << 1 << QSize(80, 25);
    }
    void fitsTheSquare()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, side);
        QFETCH(QSize, drawn);

        const TRun run = thumbnail(document, side);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QSize size = run.image.size();
        QVERIFY2(size.width() >= 1 && size.height() >= 1 && size.width() <= side
                     && size.height() <= side,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // The longest side must match exactly, for grown and shrunk art alike; the checks below
        // look at the other side.
        QCOMPARE(std::max(size.width(), size.height()), side);
        if (drawn.isEmpty())
            return;
        // A character cell is 8 x 12 pixels, so 80 x 25 cells make 640 x 300.
        const int w = drawn.width() * 8;
        const int h = drawn.height() * 12;
        // The other side is the art's, scaled as the longest was (crisp steps leave a
        // background border on the longest side only).
        const bool wide = w >= h;
        const int shortSide = wide ? size.height() : size.width();
        const int artShort = wide ? h : w;
        const int artLong = std::max(w, h);
        if (artLong <= side) {
            // The integer division gives the whole factor. A single letter is 8 x 12, so at 128
            // the factor is 128 / 12 = 10 and the short side 80.
            QCOMPARE(shortSide, artShort * (side / artLong));
        } else {
            // Shrunk art may be up to one pixel over the exact short side, or down to four fifths
            // of it less one pixel. For 640 x 300 at 256 the exact value is 120, and 95 to 121
            // pass.
            const double exact = double(artShort) * side / artLong;
            QVERIFY2(shortSide <= exact + 1 && 5 * shortSide >= 4 * exact - 5,
                     qPrintable(QStringLiteral("%1 x %2 for %3 x %4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(w)
                                    .arg(h)));
        }
    }

    // What lies beyond the start of a document does not change its thumbnail.
    void showsOnlyTheStart_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("sameAs");
        const QByteArray picture = art();
        QByteArray wider;
        // Padding to 80 columns puts the three extra characters just past the cut. No art line is
        // longer than 76, so the padding moves nothing else.
        for (const QByteArray &line : artLines())
            wider += line.leftJustified(80, ' ') + "\xDB\xB2\xB1\r\n";
        // Two bytes times 32 * 1024 is exactly 64 KiB, so the art that follows starts at the first
        // byte that must not be read. The result then has to equal the thumbnail of an empty
        // document.
        const QByteArray blankStart = QByteArray("\r\n").repeated(32 * 1024);

        // The art has 100 lines with ink, so this row also shows that the 100 are counted from the
        // first line that is not blank; otherwise the last art lines would be lost.
        QTest::newRow("blank lines above the art are left out")
            << QByteArray("\r\n   \r\n\t\t\n\r\x00\xFF\r\n", 15) + picture << picture;
        QTest::newRow("lines past the 100th are not drawn") << picture + blocks(80, 50) << picture;
        QTest::newRow("columns past the 80th are not drawn") << wider << picture;
        QTest::newRow("art past the first 64 KiB is not read")
            << blankStart + picture << QByteArray();
        // Each line takes 80 bytes with its line break, so the division gives the number of lines
        // that fill 50 MiB.
        QTest::newRow("a 50 MiB file shows its start")
            << picture + blocks(78, int(kHugeFile / 80)) << picture;
        // UTF-8 text art shows as the text area shows it, decided on the start that is read.
        const QByteArray utf8 = encodedForFile(picture, TFileEncoding::Utf8);
        QTest::newRow("UTF-8 art") << utf8 << picture;
        QTest::newRow("UTF-8 art with a byte order mark")
            << encodedForFile(picture, TFileEncoding::Utf8WithMark) << picture;
        // More art after it, its full blocks three bytes each, shifted so that the end of the
        // first 64 KiB falls inside one.
        const QByteArray more = encodedForFile(blocks(80, 400), TFileEncoding::Utf8);
        QByteArray cutInACharacter;
        for (int shift = 0; shift < 3; ++shift) {
            cutInACharacter = utf8 + "\r\n" + QByteArray(shift, ' ') + more;
            // UTF-8 continuation bytes have 10 as their top two bits. A full block is E2 96 88:
            // 0x96 & 0xC0 is 0x80, so a cut before it splits the character, while 0xE2 & 0xC0 is
            // 0xC0, a first byte. Each added space moves the cut by one byte.
            if ((quint8(cutInACharacter.at(64 * 1024)) & 0xC0) == 0x80)
                break;
        }
        QTest::newRow("UTF-8 art cut inside a character at 64 KiB") << cutInACharacter << picture;
    }
    void showsOnlyTheStart()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, sameAs);
        const QImage expected = thumbnailOf(sameAs);
        // Two null images compare equal, so without this check a missing expected picture could
        // let the comparison pass.
        QVERIFY(!expected.isNull());
        const TRun run = thumbnail(document, 256);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.image, expected);
    }

    // A full-block line at the top shows as ink across the top rows; the blank lines under it
    // as background; in the colors asked for.
    void drawsTheFirstLineAtTheTop_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        QTest::newRow("default colors")
            << QStringList() << QColor(192, 192, 192) << QColor(0, 0, 0);
        QTest::newRow("colors asked for") << QStringList {"--fg", "0,0,128", "--bg", "#ffffe0"}
                                          << QColor(0, 0, 128) << QColor(255, 255, 224);
    }
    void drawsTheFirstLineAtTheTop()
    {
        QFETCH(QStringList, options);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        const QByteArray document = blocks(80, 1) + QByteArray(60, '\n') + "\xDB";
        for (int side : {128, 256, 512}) {
            const TRun run = thumbnail(document, side, options);
            QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
            const QImage &image = run.image;
            QVERIFY(image.height() > 20);
            // The message is made only for a pixel that is wrong.
            for (int x = 0; x < image.width(); ++x) {
                if (!isInk(image.pixelColor(x, 0), fg, bg))
                    QFAIL(qPrintable(QStringLiteral("no ink at %1,0").arg(x)));
                if (isInk(image.pixelColor(x, image.height() / 2), fg, bg))
                    QFAIL(
                        qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(image.height() / 2)));
            }
        }
    }

    // A small picture grows by a whole factor with every pixel a crisp square: the glyphs'
    // pixels exactly, no blur.
    void smallArtGrowsCrisp_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("factor");
        // 128 / 12 gives 10, for glyphs of 80 x 120 in a picture of 80 x 128.
        QTest::newRow("a letter at 128") << QByteArray("A") << 128 << 10;
        // Two cells are 16 x 12, so the width decides: 256 / 16 gives 16, for a picture of 256 x
        // 192.
        QTest::newRow("two shades at 256") << QByteArray("\xB1\xB2") << 256 << 16;
    }
    void smallArtGrowsCrisp()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, side);
        QFETCH(int, factor);
        const TGlyphSet glyphs = TGlyphData::sourceGlyphs();
        const TRun run = thumbnail(document, side);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // Takes one cell per byte, so the documents here must be a single line without tabs, blank
        // margins or multibyte characters.
        const QSize grown = QSize(8 * document.size(), 12) * factor;
        const bool wide = grown.width() >= grown.height();
        QCOMPARE(run.image.size(),
                 QSize(wide ? side : grown.width(), wide ? grown.height() : side));
        // Spare columns are shared between left and right, while spare rows all go below the art,
        // which starts at the top.
        const QPoint origin((run.image.width() - grown.width()) / 2, 0);
        for (int y = 0; y < run.image.height(); ++y) {
            for (int x = 0; x < run.image.width(); ++x) {
                const QPoint art = QPoint(x, y) - origin;
                const bool inside = QRect(QPoint(), grown).contains(art);
                // Pixels in the border must not reach the lookup, as their position would index
                // outside the document. Inside, dividing by the factor gives the glyph pixel and
                // by 8 the character: with factor 16, x = 200 is glyph column 12, so column 4 of
                // the second character.
                const int code = inside ? quint8(document.at(art.x() / factor / 8)) : 0;
                const bool ink
                    = inside && glyphs.pixel(code, art.y() / factor, art.x() / factor % 8);
                // Compares exact colors instead of using isInk, so a single blended pixel fails.
                if (run.image.pixelColor(x, y) != (ink ? QColor(192, 192, 192) : QColor(0, 0, 0)))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    // The document is a pipe fed 50 MiB: the renderer must stop reading after the start and
    // draw it, never wait for the end.
    void readsNoMoreThanTheStart()
    {
        const QString dir = TScratch::folder(QStringLiteral("pipe"));
        const QString path = dir + QStringLiteral("doc.nfo");
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        QProcess process;
        process.start(QStringLiteral(KELVANE_RENDER),
                      {QStringLiteral("--thumbnail"), QStringLiteral("256"), path,
                       dir + QStringLiteral("doc.png")});
        int fd = -1;
        while (fd < 0 && process.state() != QProcess::NotRunning) {
            // A nonblocking open for writing fails until a reader has the pipe open. A blocking
            // one would wait forever if the renderer quit before opening its document.
            fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                process.waitForFinished(10);
        }
        QVERIFY2(fd >= 0, "the renderer never opened the document");
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const QByteArray start = art();
        // 819 lines of 80 bytes, close to 64 KiB, sent again and again after the art.
        const QByteArray rest = blocks(78, 64 * 1024 / 80);
        qint64 written = 0;
        for (QByteArray chunk = start; written < kHugeFile; chunk = rest) {
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            // The expected way out: the renderer has closed its end, so the write fails with
            // EPIPE.
            if (n <= 0)
                break;
            written += n;
        }
        ::close(fd);
        // The write end is closed before this wait; a renderer still reading would otherwise never
        // see the end of the file, and both sides would wait for each other.
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitCode(), 0);
        // Bytes may sit in the pipe unread, so the count can exceed what the renderer took. It is
        // compared with the full size and not with 64 KiB.
        QVERIFY2(written < kHugeFile, "the renderer read the whole document");
        QImage image(dir + QStringLiteral("doc.png"));
        QCOMPARE(image, thumbnailOf(start));
    }

    void badSizeGivesAMessage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << QStringList {"--thumbnail", "0"} << "\"0\" is no thumbnail size";
        QTest::newRow("too large")
            << QStringList {"--thumbnail", "4097"} << "\"4097\" is no thumbnail size";
        // A number followed by other text must be refused as a whole, not read as 128.
        QTest::newRow("not a number")
            << QStringList {"--thumbnail", "128px"} << "\"128px\" is no thumbnail size";
        // Both values are well formed here; it is the combination that is refused.
        QTest::newRow("with a picture size")
            << QStringList {"--thumbnail", "128", "--size", "80x80"}
            << "Give either --size or --thumbnail.";
    }
    void badSizeGivesAMessage()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const QString dir = TScratch::folder(QStringLiteral("bad"));
        // The document itself can be drawn, so the options are what makes the run fail.
        TScratch::writeFile(dir + QStringLiteral("doc.nfo"), "A");
        const TRun run = runRender(
            options
                + QStringList {dir + QStringLiteral("doc.nfo"), dir + QStringLiteral("doc.png")},
            dir + QStringLiteral("doc.png"));
        // Asks for exactly 1, which tells a reported error from a crash or failed start, where the
        // code stays -1.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        QVERIFY(!QFile::exists(dir + QStringLiteral("doc.png")));
    }
};

// Sets up a core application without a GUI, so the test runs without a display; QImage and QColor
// need none.
QTEST_GUILESS_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
