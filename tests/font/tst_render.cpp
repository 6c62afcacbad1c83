// SPDX-License-Identifier: GPL-3.0-or-later
// The reference raster tool, run as a user runs it.
#include "common/scratch.h"
#include "document/utf8art.h"
#include "glyphdata.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the renderer as a separate process on documents written to scratch folders, then checks
// its exit code, its messages and the pictures it leaves. The helpers differ in what they control:
// render puts options before fixed file names, runTool passes free arguments in a working folder,
// and renderRaw passes arguments as bytes. Their results start with exit code -1, so a run that
// did not end normally matches neither 0 nor 1. Expected pixels come from the glyph sources,
// loaded once before the tests, or from a second run on an equivalent document. Each _data
// function fills the rows that the test of the same name fetches.
extern char **environ;

// Lets the encodings travel through a test column to QFETCH.
Q_DECLARE_METATYPE(TFileEncoding)

namespace {

struct TRun
{
    // Stays -1 when the process did not start or crashed.
    int exitCode = -1;
    QString errors;
    QImage image;
};

TRun render(const QByteArray &document, const QStringList &options)
{
    const QString dir = TScratch::folder(QStringLiteral("render"));
    TScratch::writeFile(dir + QStringLiteral("doc.nfo"), document);
    QProcess process;
    // The options come first, then the document and last the picture.
    process.start(
        QStringLiteral(KELVANE_RENDER),
        options + QStringList {dir + QStringLiteral("doc.nfo"), dir + QStringLiteral("doc.png")});
    TRun run;
    // -1 waits without a time limit, so false here means that the process never ran to an end, for
    // instance because it could not be started.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A picture that is missing or cannot be read leaves the image null; the callers look at the
    // exit code first.
    run.image.load(dir + QStringLiteral("doc.png"));
    return run;
}

// Runs the renderer with arguments given by their bytes, as a shell passes a name that is not
// UTF-8. Its standard error is kept as bytes too.
struct TRawRun
{
    int exitCode = -1;
    QByteArray errors;
};
// QProcess takes its arguments as QString, which cannot be relied on to carry a byte such as 0xE9
// unchanged, so the process is spawned with plain char pointers.
TRawRun renderRaw(const QList<QByteArray> &arguments)
{
    const QByteArray errorFile = QFile::encodeName(QDir::currentPath()) + "/render-errors";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the file as the child's descriptor 2, its standard error. O_TRUNC drops the messages
    // of an earlier run, as each call uses the same file.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QByteArray program(KELVANE_RENDER);
    std::vector<char *> argv {program.data()};
    // argv holds pointers into these arrays, so they must stay alive and unchanged until the
    // spawn. Calling data() on the copies detaches them and leaves the caller's list alone.
    QList<QByteArray> copies = arguments;
    for (QByteArray &argument : copies)
        argv.push_back(argument.data());
    // The argument list has to end with a null pointer.
    argv.push_back(nullptr);
    TRawRun run;
    pid_t child = 0;
    // Returns an error number instead of setting errno; child is valid only when it is 0.
    const int spawned
        = posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: waitpid runs only for a child that was started, and the status is looked
    // at only once it has been filled. A child ended by a signal keeps exit code -1.
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    run.errors = TScratch::readRawFile(errorFile);
    return run;
}

// Runs the renderer in a scratch folder holding the document doc.nfo and a style file
// styles.ini (the arguments name them so); the bytes of the picture asked for, or nothing.
struct TToolRun
{
    int exitCode = -1;
    QString errors;
    QByteArray picture;
};
TToolRun runTool(const QByteArray &document, const QStringList &arguments, const QString &picture)
{
    const QString dir = TScratch::folder(QStringLiteral("tool"));
    TScratch::writeFile(dir + QStringLiteral("doc.nfo"), document);
    // The colors are decimal 24-bit numbers: 12632256 is 0xC0C0C0, the silver 192,192,192, and
    // 16777215 is 0xFFFFFF, white. So "paper" is black on white, as the style cases expect.
    TScratch::writeFile(dir + QStringLiteral("styles.ini"),
                        "[dos style]\r\nFG=12632256\r\nBG=0\r\n[paper]\r\nFG=0\r\nBG=16777215\r\n");
    QDir(dir).mkdir(QStringLiteral("out"));
    QProcess process;
    // The arguments name doc.nfo, styles.ini and the picture without a folder, so they resolve
    // here, and messages can be compared with the short names.
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral(KELVANE_RENDER), arguments);
    TToolRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A picture that was not written leaves the array empty, which the failing cases check for.
    QFile file(dir + picture);
    if (file.open(QIODevice::ReadOnly))
        run.picture = file.readAll();
    return run;
}

// Code page 437 art that uses every cell but the line breaks: 16 cells a line.
QByteArray everyCell()
{
    QByteArray text;
    // The first line holds 14 bytes because CR and LF are left out; the others hold 16. The break
    // after 0xFF ends the text, which adds an empty 17th line.
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n')
            text += char(byte);
        if (byte % 16 == 15)
            text += "\r\n";
    }
    return text;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase, which QTest runs before the tests, and only read afterwards.
    TGlyphSet FGlyphs;

private slots:
    void initTestCase() { FGlyphs = TGlyphData::sourceGlyphs(); }

    // Each case gives the cells it expects, line by line (a byte per cell, blank beyond a
    // line's end), and the picture must be exactly those glyphs, nothing else.
    void drawsEachByteInItsCell_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("cells");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        const QColor silver(192, 192, 192);
        const QColor black(0, 0, 0);
        using L = QList<QByteArray>;
        // The size is the widest line times 8 by the number of lines times 12: here 3 cells and 4
        // lines give 24x48. CR LF counts as one break, not two.
        QTest::newRow("CR LF, lone CR and lone LF each end a line")
            << QByteArray("Ag\r\n\xDB\r\xC4\xC4\xC4\n\xB3") << QStringList()
            << L {"Ag", "\xDB", "\xC4\xC4\xC4", "\xB3"} << QSize(24, 48) << silver << black;
        QTest::newRow("a final line break adds an empty line")
            << QByteArray("\xC9\xCD\xBB\r\n") << QStringList() << L {"\xC9\xCD\xBB", ""}
            << QSize(24, 24) << silver << black;
        // A tab at column 3 fills 5 cells, but one at column 8 fills a whole 8, so C stands in
        // cell 16 and the picture is 17 * 8 = 136 pixels wide.
        QTest::newRow("tabs to the next multiple of 8 cells")
            << QByteArray("\tA\r\nabc\tB\r\n12345678\tC") << QStringList()
            << L {"        A", "abc     B", "12345678        C"} << QSize(136, 36) << silver
            << black;
        // The length is given because the text starts with NUL, which would otherwise end it at
        // once.
        QTest::newRow("NUL and 0xFF blank") << QByteArray("\x00\xFF\x01", 3) << QStringList()
                                            << L {"  \x01"} << QSize(24, 12) << silver << black;
        // Covers both ways to write a color, decimal parts and hexadecimal.
        QTest::newRow("colors") << QByteArray("\xB1\xDB")
                                << QStringList {"--fg", "255,0,0", "--bg", "#0000ff"}
                                << L {"\xB1\xDB"} << QSize(16, 12) << QColor(255, 0, 0)
                                << QColor(0, 0, 255);
        // 20 pixels are two and a half cells, so the third block is cut after 4 pixels; 30 pixels
        // are two and a half lines, so the last 6 rows are background.
        QTest::newRow("fixed size cuts and fills")
            << QByteArray("\xDB\xDB\xDB\r\n\xB2") << QStringList {"--size", "20x30"}
            << L {"\xDB\xDB\xDB", "\xB2"} << QSize(20, 30) << silver << black;
        // No text still counts as one line and is given the width of one cell.
        QTest::newRow("empty document")
            << QByteArray() << QStringList() << L {""} << QSize(8, 12) << silver << black;
        // UTF-8 text art is drawn as the text area shows it: each character as its cell.
        QTest::newRow("UTF-8 art as its code page 437 cells")
            << QByteArray("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\xE2\x96\x88 A") << QStringList()
            << L {"\xC9\xCD\xBB", "\xDB A"} << QSize(24, 24) << silver << black;
        // The mark takes no cell. The A is written \x41 because a plain A after \xBF would be read
        // as another digit of that escape.
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF\x41\xE2\x96\x91") << QStringList() << L {"A\xB0"}
            << QSize(16, 12) << silver << black;
        // One stray byte decides for the whole document: the three bytes of the block before it
        // are drawn as three cells too, 4 * 8 = 32 pixels in all.
        QTest::newRow("UTF-8 then a byte that is not: the bytes")
            << QByteArray("\xE2\x96\x88\xDB") << QStringList() << L {"\xE2\x96\x88\xDB"}
            << QSize(32, 12) << silver << black;
        // This is valid UTF-8, but its second character is not in code page 437, so all 6 bytes
        // are drawn, 48 pixels wide.
        QTest::newRow("a character without a cell: the bytes")
            << QByteArray("\xE2\x96\x88\xE4\xB8\xAD") << QStringList()
            << L {"\xE2\x96\x88\xE4\xB8\xAD"} << QSize(48, 12) << silver << black;
    }
    void drawsEachByteInItsCell()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, options);
        QFETCH(QList<QByteArray>, cells);
        QFETCH(QSize, size);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);

        const TRun run = render(document, options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.image.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int line = y / 12;
                const int cell = x / 8;
                // Stays 0 beyond the end of a line or of the text. Code 0 has no glyph, so such
                // pixels must show the background.
                int code = 0;
                // char may be signed; without the cast 0xDB would become a negative code.
                if (line < cells.size() && cell < cells.at(line).size())
                    code = quint8(cells.at(line).at(cell));
                // Ink needs a glyph that is present, which makes 0x00 and 0xFF blank without
                // reading their rows.
                const bool ink = FGlyphs.present.test(code) && FGlyphs.pixel(code, y % 12, x % 8);
                QVERIFY2(run.image.pixelColor(x, y) == (ink ? fg : bg),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Art with every cell, saved as UTF-8 in each way the program saves it, draws the very
    // pixels of its code page 437 bytes.
    void utf8ArtDrawsAsItsCells_data()
    {
        QTest::addColumn<TFileEncoding>("encoding");
        QTest::newRow("pictures") << TFileEncoding::Utf8;
        QTest::newRow("pictures, byte order mark") << TFileEncoding::Utf8WithMark;
        QTest::newRow("control codes") << TFileEncoding::Utf8Controls;
        QTest::newRow("control codes, byte order mark") << TFileEncoding::Utf8ControlsWithMark;
        QTest::newRow("lines ending in LF") << TFileEncoding::Utf8.withLfLineEnds();
    }
    void utf8ArtDrawsAsItsCells()
    {
        QFETCH(TFileEncoding, encoding);
        const QByteArray utf8 = encodedForFile(everyCell(), encoding);
        // Makes sure that the encoding changed the text; otherwise the test would compare a
        // document with itself. The characters of several bytes outweigh the 16 bytes that LF line
        // ends save.
        QVERIFY(utf8.size() > everyCell().size());
        const TRun expected = render(everyCell(), {});
        QVERIFY2(expected.exitCode == 0, qPrintable(expected.errors));
        // 16 lines of cells and the empty one after the last break.
        QCOMPARE(expected.image.height(), 17 * 12);
        const TRun run = render(utf8, {});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.image, expected.image);
    }

    // A document larger than the largest picture (32767 pixels a side) is drawn as far as
    // whole cells fit, with a warning: the same picture as the part that fits.
    void tooLargeIsCut_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("sameAs");
        QTest::addColumn<QSize>("size");
        // 32767 / 8 leaves 4095 whole cells, 32760 pixels; the full line would need 6544 * 8 =
        // 52352.
        QTest::newRow("a 6.5 KB line without a line break")
            << QByteArray(6544, '\xDB') << QByteArray(4095, '\xDB') << QSize(32760, 12);
        // Each block is three bytes but one cell, so the cut must count cells: the 5000 characters
        // end at 4095 as well.
        QTest::newRow("a UTF-8 art line") << QByteArray("\xE2\x96\x88").repeated(5000)
                                          << QByteArray(4095, '\xDB') << QSize(32760, 12);
        // 32767 / 12 leaves 2730 whole lines, which is 2729 breaks and a last A. The document has
        // 3001 lines.
        QTest::newRow("too many lines")
            << QByteArray("A\r\n").repeated(3000) + "A" << QByteArray("A\r\n").repeated(2729) + "A"
            << QSize(8, 32760);
    }
    void tooLargeIsCut()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, sameAs);
        QFETCH(QSize, size);
        const TRun expected = render(sameAs, {});
        // The part that fits must draw without a warning, which pins the limit from below: 4095
        // cells or 2730 lines are not yet too many.
        QVERIFY2(expected.exitCode == 0 && expected.errors.isEmpty(), qPrintable(expected.errors));
        QCOMPARE(expected.image.size(), size);
        const TRun run = render(document, {});
        // Cutting is a warning and not a failure, so the exit code stays 0.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.contains(QLatin1String("lines were cut")), qPrintable(run.errors));
        QCOMPARE(run.image, expected.image);
    }

    // Names that are not UTF-8, as old archives hold them, for the document, the picture and
    // the glyph files: each reached by its bytes, and named by them in a message.
    void namesAreBytes_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::newRow("picture") << QList<QByteArray>();
        QTest::newRow("thumbnail") << QList<QByteArray> {"--thumbnail", "64"};
    }
    void namesAreBytes()
    {
        QFETCH(QList<QByteArray>, options);
        const QByteArray dir = QFile::encodeName(TScratch::folder(QStringLiteral("names")));
        const QByteArray art("\xC9\xCD\xBB\r\n\xBA\xB1\xBA\r\n\xC8\xCD\xBC");
        TScratch::writeRawFile(dir + "plain.nfo", art);
        TScratch::writeRawFile(dir + "caf\xE9.nfo", art);
        QList<QByteArray> glyphs;
        // Copies each glyph file under a name that starts with the byte 0xE9. The contents stay
        // the same, so the picture must match the run without --glyphs.
        for (const QString &source : TGlyphData::sourceFiles()) {
            glyphs << "--glyphs" << dir + "\xE9" + QFile::encodeName(QFileInfo(source).fileName());
            // glyphs.last() is the path just added, after its --glyphs flag.
            TScratch::writeRawFile(glyphs.last(), TScratch::readFile(source));
        }

        // The same art under plain ASCII names gives the picture to compare with.
        const TRawRun expected
            = renderRaw(options + QList<QByteArray> {dir + "plain.nfo", dir + "plain.png"});
        QVERIFY2(expected.exitCode == 0, expected.errors.constData());
        const TRawRun run = renderRaw(
            options + glyphs + QList<QByteArray> {dir + "caf\xE9.nfo", dir + "caf\xE9.png"});
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        QImage image;
        // Read through the raw helper and decoded from memory, because a QString path might not
        // lead back to the byte 0xE9.
        QVERIFY(image.loadFromData(TScratch::readRawFile(dir + "caf\xE9.png"), "png"));
        QCOMPARE(image, QImage(QFile::decodeName(dir + "plain.png")));

        const QByteArray missing = dir + "\xE9t\xE9.nfo";
        const TRawRun failed = renderRaw(options + QList<QByteArray> {missing, dir + "out.png"});
        QCOMPARE(failed.exitCode, 1);
        // Compared as bytes: the message must hold the name exactly as passed, with no replacement
        // characters.
        QVERIFY2(failed.errors.contains("Cannot read \"" + missing + "\""),
                 failed.errors.constData());
        // Lists the names as bytes too. A document that cannot be read must leave no picture
        // behind.
        QVERIFY(!TScratch::rawNames(dir).contains("out.png"));
    }

    // The picture's format, zoom and colors as the options ask. expected: "png WxH" with the
    // colors of the first two cells' top left pixels (the art is a full block and a space),
    // "svg" or "pdf" by the file's start, or the message of a run that writes nothing.
    void optionsShapeThePicture_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        // Rows that expect a failure, SVG or PDF return before the colors are compared, so their
        // last two columns only fill the row.
        const QColor silver(192, 192, 192), black(0, 0, 0), white(255, 255, 255);
        const QStringList doc {"doc.nfo"};
        QTest::newRow("format by flag") << doc + QStringList {"--format", "svg", "out.pic"}
                                        << "out.pic" << 0 << "<?xml" << silver << black;
        // The suffix is in capitals, so its case must not matter.
        QTest::newRow("format by name")
            << doc + QStringList {"out.PDF"} << "out.PDF" << 0 << "%PDF-" << silver << black;
        // The flag wins over the suffix: the file is called out.svg and holds a PNG.
        QTest::newRow("flag before name") << doc + QStringList {"--format", "png", "out.svg"}
                                          << "out.svg" << 0 << "png 16x12" << silver << black;
        // Two cells at zoom 3 are 2 * 8 * 3 = 48 pixels wide and 12 * 3 = 36 high.
        QTest::newRow("zoom") << doc + QStringList {"--zoom", "3", "out.png"} << "out.png" << 0
                              << "png 48x36" << silver << black;
        QTest::newRow("style by name")
            << doc + QStringList {"--style", "paper", "--styles", "styles.ini", "out.png"}
            << "out.png" << 0 << "png 16x12" << black << white;
        // --bg replaces only the background of the style; its black foreground stays.
        QTest::newRow("style with --bg")
            << doc + QStringList {"--style", "paper",   "--styles", "styles.ini",
                                  "--bg",    "0,0,255", "out.png"}
            << "out.png" << 0 << "png 16x12" << black << QColor(0, 0, 255);
        // The message lists the styles the file does have, in the order runTool writes them.
        QTest::newRow("unknown style")
            << doc + QStringList {"--style", "neon", "--styles", "styles.ini", "out.png"}
            << "out.png" << 1
            << "There is no style \"neon\" in \"styles.ini\"; its styles are: dos style, paper."
            << black << black;
        QTest::newRow("missing style file")
            << doc + QStringList {"--style", "paper", "--styles", "none.ini", "out.png"}
            << "out.png" << 1 << "Cannot read \"none.ini\"" << black << black;
        QTest::newRow("zoom out of range")
            << doc + QStringList {"--zoom", "65", "out.png"} << "out.png" << 1
            << "\"65\" is no zoom" << black << black;
        QTest::newRow("unknown format")
            << doc + QStringList {"--format", "gif", "out.png"} << "out.png" << 1
            << "\"gif\" is no picture format" << black << black;
        QTest::newRow("thumbnail as SVG")
            << doc + QStringList {"--thumbnail", "64", "--format", "svg", "out.svg"} << "out.svg"
            << 1 << "draw PNG pictures" << black << black;
    }
    void optionsShapeThePicture()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, picture);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        const TToolRun run = runTool("\xDB ", arguments, picture);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        if (exitCode != 0) {
            QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
            // A refused run must not leave even a partial picture.
            QVERIFY(run.picture.isEmpty());
            return;
        }
        if (!expected.startsWith(QLatin1String("png "))) {
            // SVG and PDF are recognized by their first bytes only; their drawing is not compared
            // here.
            QVERIFY2(run.picture.startsWith(expected.toLatin1()), run.picture.left(40).constData());
            return;
        }
        QImage image;
        QVERIFY(image.loadFromData(run.picture, "png"));
        // "png 48x36" without its first 4 characters is "48x36", split into width and height.
        const QStringList size = expected.mid(4).split(QLatin1Char('x'));
        QCOMPARE(image.size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
        QCOMPARE(image.pixelColor(0, 0), fg);
        // The art is one line of two cells, so the bottom right pixel belongs to the space and
        // shows the background at any zoom.
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), bg);
    }

    // Many documents in one run: each drawn into the folder under its own name with the
    // format's suffix; a document that cannot be read is reported and the others are drawn.
    void batchGoesOnPastAFailure_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("png") << QStringList() << ".png";
        QTest::newRow("svg") << QStringList {"--format", "svg"} << ".svg";
        QTest::newRow("thumbnails") << QStringList {"--thumbnail", "32"} << ".png";
    }
    void batchGoesOnPastAFailure()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, suffix);
        const QString dir = TScratch::folder(QStringLiteral("batch"));
        QDir(dir).mkdir(QStringLiteral("out"));
        QStringList documents;
        // Covers a suffix to replace, another suffix and none at all. The missing document is
        // second, so others follow the failure.
        for (const char *name : {"a.nfo", "missing.nfo", "b.diz", "c"}) {
            documents << dir + QLatin1String(name);
            // The path is in the list either way, but this file is never created.
            if (QByteArray(name) != "missing.nfo")
                TScratch::writeFile(documents.last(), "\xDB\xB1\r\n\xC4");
        }
        QProcess process;
        process.start(QStringLiteral(KELVANE_RENDER),
                      options + QStringList {"--batch", dir + "out"} + documents);
        QVERIFY(process.waitForFinished(-1));
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        // One document that failed makes the whole run report 1, although the other three are
        // drawn.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(errors.contains("Cannot read \"" + documents.at(1) + "\"")
                     && errors.contains("1 of 4 documents were not drawn."),
                 qPrintable(errors));
        QStringList expected {"a" + suffix, "b" + suffix, "c" + suffix};
        // The complete list is compared, so a file for the missing document or a stray one would
        // fail too. Both lists are in name order.
        QCOMPARE(QDir(dir + "out").entryList(QDir::Files, QDir::Name), expected);
        for (const QString &name : expected)
            QVERIFY(QFileInfo(dir + "out/" + name).size() > 0);
    }

    // The renderer runs once per file for file managers and scripts, so its start matters: it
    // draws with Qt Core alone, and none of the libraries of Qt's windows, images and fonts is
    // loaded (the dynamic loader lists what it would load, as ldd does).
    void loadsNoGuiLibrary_data()
    {
        QTest::addColumn<QString>("library");
        for (const char *library :
             {"libQt6Gui.", "libQt6Widgets.", "libQt6PrintSupport.", "libQt6Svg.", "libQt6DBus.",
              "libfontconfig.", "libfreetype.", "libEGL.", "libGLX.", "libOpenGL.", "libX11."})
            QTest::newRow(library) << QString::fromLatin1(library);
    }
    void loadsNoGuiLibrary()
    {
        QFETCH(QString, library);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With this variable set the loader prints the libraries and exits before the program's
        // own code runs, so --version is never acted on. The rest of the environment is kept, as
        // it may hold library paths.
        environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KELVANE_RENDER), {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(-1));
        const QString loaded = QString::fromLocal8Bit(process.readAllStandardOutput());
        // Shows that the listing worked; with empty output the next check would pass for every
        // library.
        QVERIFY2(loaded.contains(QLatin1String("libQt6Core.")), qPrintable(loaded));
        QVERIFY2(!loaded.contains(library), qPrintable(loaded));
    }

    void badInputGivesAMessage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("color") << QStringList {"--fg", "300,0,0"} << "\"300,0,0\" is no color";
        // Reads as a width of 0 and a height of 12, which is no size for a picture.
        QTest::newRow("size") << QStringList {"--size", "0x12"} << "\"0x12\" is no image size";
        // render sets no working folder, so this name is looked up where the test itself runs.
        QTest::newRow("glyph file")
            << QStringList {"--glyphs", "missing.glyphs"} << "Cannot read \"missing.glyphs\"";
    }
    void badInputGivesAMessage()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        // The document is valid, so the exit code and the message can only come from the option.
        const TRun run = render("A", options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    }
};

// QImage and QColor need no window system, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
