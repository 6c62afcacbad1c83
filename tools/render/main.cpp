// SPDX-License-Identifier: GPL-3.0-or-later
// Reference raster: draws a document's cells through the glyph source into a picture, so that
// what the text area shows can be compared with it pixel for pixel. It also draws the small
// pictures file managers show for .nfo and .diz files (--thumbnail, run through
// kelvane.thumbnailer), and many documents in one run (--batch) on all cores.
#include "textpicture.h"

#include "base/errors.h"
#include "export/thumbnail.h"
#include "font/glyphsource.h"
#include "platform/atomicwrite.h"
#include "platform/bytetext.h"
#include "platform/filename.h"
#include "platform/filereader.h"
#include "settings/settingsfolder.h"
#include "styles/stylestore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Glyph source files are a few hundred KiB.
constexpr qsizetype kMaxGlyphFileSize = 16 * 1024 * 1024;

// The arguments by their bytes, so that a name that is not UTF-8 still reaches its file.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    // The program's own name stays as the first entry, because QCommandLineParser::parse skips
    // that entry as the name of the program.
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

// Tries the decimal form first and then the hexadecimal one; text that fits neither ends in the
// error, which quotes it as it was given.
QRgb parseColor(const QString &text)
{
    static const QRegularExpression rgb(QStringLiteral("^(\\d{1,3}),(\\d{1,3}),(\\d{1,3})$"));
    // Blanks are taken out for the decimal form only, so "192, 192, 192" is read as "192,192,192";
    // the hexadecimal form below must match the text as it stands.
    const QRegularExpressionMatch match = rgb.match(text.simplified().remove(QLatin1Char(' ')));
    if (match.hasMatch()) {
        const int r = match.captured(1).toInt();
        const int g = match.captured(2).toInt();
        const int b = match.captured(3).toInt();
        // The pattern admits numbers up to 999, so the range is checked here. "300,0,0" fails this
        // test, then the hexadecimal one, and ends in the error.
        if (r <= 255 && g <= 255 && b <= 255)
            return qRgb(r, g, b);
    }
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (hex.match(text).hasMatch())
        return qRgb(text.mid(1, 2).toInt(nullptr, 16), text.mid(3, 2).toInt(nullptr, 16),
                    text.mid(5, 2).toInt(nullptr, 16));
    throw TKelvaneError(
        QStringLiteral("\"%1\" is no color: give R,G,B (0-255 each) or #rrggbb.").arg(text));
}

QSize parseSize(const QString &text)
{
    // Five digits at most keep toInt from overflowing an int; the real limits are tested after the
    // match, so "0x10" passes the pattern and is still refused.
    static const QRegularExpression size(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = size.match(text);
    if (match.hasMatch()) {
        const int w = match.captured(1).toInt();
        const int h = match.captured(2).toInt();
        if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide)
            return QSize(w, h);
    }
    throw TKelvaneError(QStringLiteral("\"%1\" is no image size: give WIDTHxHEIGHT in pixels, "
                                       "1 to %2 each.")
                            .arg(text)
                            .arg(kMaxPictureSide));
}

// A whole number from 1 to max, or the message.
int parseWhole(const QString &text, int max, const QString &what, const QString &give)
{
    // toInt clears ok for empty text, for text that is no whole number and for a number too large
    // for an int, so all of these end in the same message as a value out of range.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > max)
        throw TKelvaneError(
            QStringLiteral("\"%1\" is no %2: give %3, 1 to %4.").arg(text, what, give).arg(max));
    return value;
}

TExportFormat parseFormat(const QString &text)
{
    // A made-up file name sends the option through the same lookup as a picture's suffix: "PNG"
    // becomes "a.png". The two ways to name a format thus can't drift apart.
    const std::optional<TExportFormat> format
        = exportFormatOfFile(QStringLiteral("a.") + text.toLower());
    // A dot or slash would change which part of the made-up name is its suffix: "x.png" would
    // become "a.x.png" and still end in a known one.
    if (!format || text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('/')))
        throw TKelvaneError(
            QStringLiteral("\"%1\" is no picture format: give png, svg or pdf.").arg(text));
    return *format;
}

QString suffixOf(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Png:
        return QStringLiteral(".png");
    case TExportFormat::Svg:
        return QStringLiteral(".svg");
    case TExportFormat::Pdf:
        return QStringLiteral(".pdf");
    }
    // Reaching this point is undefined behavior, so a format added to the enumeration needs its
    // own case above.
    Q_UNREACHABLE();
}

// The style of that name: from the style file given, or from the program's own (its starter
// styles while it has none).
TColorStyle namedStyle(const QString &name, const QString &styleFile)
{
    // Both branches below leave the styles and the path they came from, so that the error at the
    // end can name the file that was searched, even when the caller gave none.
    QList<TColorStyle> styles;
    QString file = styleFile;
    if (file.isEmpty()) {
        TStyleStore store(settingsFolder());
        store.holdStarterStyles();
        store.load();
        styles = store.styles();
        file = store.styleFile();
    } else {
        if (!fileExists(file))
            throw TFileError(fileErrorMessage(QStringLiteral("read"), file, ENOENT), ENOENT);
        styles = TStyleStore::readStyles(file);
    }
    // Style names are stored as byte text, so the name asked for is converted before the search;
    // the list of names in the message is converted the other way.
    if (const std::optional<TColorStyle> style
        = TStyleStore::findStyle(styles, TByteText::fromUnicode(name)))
        return *style;
    QStringList names;
    for (const TColorStyle &style : std::as_const(styles))
        names.append(TByteText::toUnicode(style.Name).trimmed());
    throw TKelvaneError(QStringLiteral("There is no style \"%1\" in \"%2\"; %3.")
                            .arg(name, file,
                                 names.isEmpty() ? QStringLiteral("it holds no styles")
                                                 : QStringLiteral("its styles are: ")
                                         + names.join(QStringLiteral(", "))));
}

// A style's stored color (0x00BBGGRR) as the pictures take it.
QRgb rgbOfValue(qint32 value)
{
    // Red is the lowest byte here, while QRgb keeps blue there, so the value can't be passed on as
    // it is. 0x000080FF gives red 255, green 128, blue 0; qRgb adds full opacity.
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// An empty list means the built-in glyphs. Otherwise the files are first all read, in the order
// given, and then parsed together as one set; each keeps its path beside its bytes.
TGlyphSet readGlyphs(const QStringList &paths)
{
    if (paths.isEmpty())
        return builtInGlyphs();
    QList<TGlyphSource> sources;
    for (const QString &path : paths) {
        // One byte more than the limit is asked for: a file of just the limit comes back whole and
        // passes, a longer one shows itself by the extra byte, without being read to its end.
        const QByteArray bytes = readFileStart(path, kMaxGlyphFileSize + 1);
        if (bytes.size() > kMaxGlyphFileSize)
            throw TFileError(TFileReader::tooLargeMessage(path, kMaxGlyphFileSize,
                                                          QStringLiteral("a glyph source")));
        sources.append({path, bytes});
    }
    return parseGlyphSource(sources);
}

// Warnings and errors both go to the error stream through here. In a batch it is called before the
// workers start or after they are joined, so messages from different threads do not mix.
void report(const QString &message)
{
    // A name that is not UTF-8 is shown by its bytes, as it was typed.
    std::fprintf(stderr, "kelvane-render: %s\n", fileNameBytes(message).constData());
}

// Draws the document and writes its picture files; the warning or the error is returned.
QString renderAndWrite(const QString &document, const QString &picture,
                       const TRenderSettings &settings, bool &failed)
{
    // Errors are turned into a return value here because this also runs on the worker threads of a
    // batch, where an exception that left the thread's function would end the whole program.
    try {
        const TRendered rendered = renderDocument(document, picture, settings);
        // Writing starts after the whole drawing has succeeded, so a document that can't be drawn
        // leaves no file behind.
        for (const TExportFile &file : rendered.files)
            writeFileAtomically(file.path, file.bytes, TFilePlace::DerivedFile);
        failed = false;
        // This may be empty or a warning; callers tell a warning from an error by failed, not by
        // whether there is text.
        return rendered.warning;
    } catch (const TKelvaneError &error) {
        failed = true;
        return error.message();
    }
}

// Each document drawn into the folder, named as the document with the picture's suffix,
// several at a time. Returns 1 when any failed (each is reported, the others go on).
int renderBatch(const QString &folder, const QStringList &documents,
                const TRenderSettings &settings)
{
    // Checked once, before any drawing, so a wrong folder gives one message instead of one for
    // each document. stat follows links, so a link to a folder will do; a missing folder is not
    // created.
    struct stat info = {};
    if (::stat(fileNameBytes(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        report(fileErrorMessage(QStringLiteral("write into"), folder,
                                QStringLiteral("it is no folder")));
        return 1;
    }
    const QString suffix
        = settings.thumbnailSide > 0 ? QStringLiteral(".png") : suffixOf(settings.format);
    // One job for each document, at the same index. A worker writes only to the job whose index it
    // has taken, which is why the fields need no lock.
    struct TJob
    {
        QString picture;
        QString message;
        bool failed = false;
    };
    // The full length is set here and does not change afterwards, so references to jobs stay valid
    // while the workers run.
    std::vector<TJob> jobs(std::size_t(documents.size()));
    QHash<QString, qsizetype> taken;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        // Without a slash lastIndexOf gives -1, and the 1 added makes it 0: the whole name is
        // kept.
        QString name = documents.at(i).mid(documents.at(i).lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A dot in first place is part of a hidden file's name and stays, so ".nfo" gives
        // ".nfo.png". Only the last suffix goes: "a.b.nfo" gives "a.b.png".
        if (dot > 0)
            name.truncate(dot);
        TJob &job = jobs[std::size_t(i)];
        job.picture = withSlash(folder) + name + suffix;
        // "x/logo.nfo" and "y/logo.diz" would both become "logo.png" in the folder. The later one
        // is marked as failed before any thread starts, else two workers could write the same file
        // and one picture would be lost.
        if (taken.contains(job.picture)) {
            job.failed = true;
            job.message
                = QStringLiteral("\"%1\" is not drawn: its picture \"%2\" is that of "
                                 "\"%3\".")
                      .arg(documents.at(i), job.picture, documents.at(taken.value(job.picture)));
        }
        taken.insert(job.picture, i);
    }

    std::atomic<std::size_t> next {0};
    // What every worker runs, the calling thread included. It captures by reference, so jobs, next
    // and the settings must outlive the threads; the joins below see to that.
    const auto work = [&] {
        // The atomic increment hands each index to one worker. A worker that is done takes the
        // next free document, so one slow document does not hold up a fixed share of the others.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            TJob &job = jobs[i];
            // Jobs already marked as failed keep the message they were given above.
            if (!job.failed)
                job.message
                    = renderAndWrite(documents.at(qsizetype(i)), job.picture, settings, job.failed);
        }
    };
    // hardware_concurrency may return 0 when the number is not known, hence the 1. There are no
    // more threads than documents: 3 documents on 8 cores get 3.
    const std::size_t threads
        = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), jobs.size());
    std::vector<std::thread> workers;
    // Counting starts at 1 because the calling thread is itself one of the workers; for a single
    // document no thread is started.
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    // The results may be read only after the joins: they make sure that every job is finished and
    // that its fields are visible to this thread. A thread destroyed without its join would end
    // the program.
    for (std::thread &worker : workers)
        worker.join();

    int failures = 0;
    // Reported in the order of the documents given, whichever was finished first. A message
    // without failed is a warning and does not count as a failure.
    for (const TJob &job : jobs) {
        if (!job.message.isEmpty())
            report(job.message);
        failures += job.failed;
    }
    if (failures > 0)
        report(QStringLiteral("%1 of %2 documents were not drawn.").arg(failures).arg(jobs.size()));
    return failures > 0 ? 1 : 0;
}

} // namespace

// Options are checked and gathered into one TRenderSettings, the glyphs are loaded, and then one
// document or a batch is drawn. The exit status is 0 when all was drawn, even with a warning, 1
// after an error, and 2 for a wrong number of names.
int main(int argc, char *argv[])
{
    // The system's words for a file's error in the user's language, as Qt's application object
    // would have them; drawing needs nothing else of the locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    // These two setters are static and work without an application object; the version output uses
    // them.
    QCoreApplication::setApplicationName(QStringLiteral("kelvane-render"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws a document's bytes in the display font's glyphs into a PNG, SVG or PDF\n"
        "picture: one 8 x 12 cell per byte, lines 12 pixels apart, tabs to the next\n"
        "multiple of 8 cells, NUL and 0xFF blank. UTF-8 text art is drawn as the code\n"
        "page 437 bytes it stands for, as the program shows it. The picture is as wide as\n"
        "the widest line and 12 pixels high per line (times the zoom), unless --size is\n"
        "given; a PNG larger than 32767 x 32767 pixels is cut to the whole cells that fit,\n"
        "with a warning.\n"
        "With --thumbnail, draws only the start of the document: its first 100 lines that\n"
        "are not blank at the top (read from the first 64 KiB), 80 columns wide, without\n"
        "blank margins, scaled to fit a square of the size given (its longest side is\n"
        "that size).\n"
        "With --batch FOLDER, draws each document given into FOLDER, named as the\n"
        "document with the picture's suffix, several at a time."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption fgOption(
        QStringLiteral("fg"),
        QStringLiteral("Text color, R,G,B or #rrggbb (default 192,192,192, or the style's)."),
        QStringLiteral("R,G,B"));
    const QCommandLineOption bgOption(
        QStringLiteral("bg"),
        QStringLiteral("Background color, R,G,B or #rrggbb (default 0,0,0, or the style's)."),
        QStringLiteral("R,G,B"));
    const QCommandLineOption styleOption(
        QStringLiteral("style"),
        QStringLiteral("Draw in the colors of the color style of that name (--fg and --bg "
                       "change them)."),
        QStringLiteral("NAME"));
    const QCommandLineOption stylesOption(
        QStringLiteral("styles"),
        QStringLiteral("The style file to find --style in (default: the program's)."),
        QStringLiteral("FILE"));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("png, svg or pdf (default: by the picture's suffix, else png)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption zoomOption(
        QStringLiteral("zoom"),
        QStringLiteral("Each glyph pixel a square of N x N pixels, 1 to %1 (default 1).")
            .arg(kMaxExportZoom),
        QStringLiteral("N"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("Fixed picture size (a PNG); text beyond it is cut off, room left over "
                       "is background."),
        QStringLiteral("WIDTHxHEIGHT"));
    const QCommandLineOption glyphsOption(
        QStringLiteral("glyphs"),
        QStringLiteral("Glyph source file to draw with instead of the built-in glyphs "
                       "(may be repeated)."),
        QStringLiteral("FILE"));
    const QCommandLineOption thumbnailOption(
        QStringLiteral("thumbnail"),
        QStringLiteral("Draw a thumbnail (a PNG) of the document's start, SIZE pixels on its "
                       "longest side."),
        QStringLiteral("SIZE"));
    const QCommandLineOption batchOption(
        QStringLiteral("batch"),
        QStringLiteral("Draw each document given into FOLDER, several at a time."),
        QStringLiteral("FOLDER"));
    parser.addOptions({fgOption, bgOption, styleOption, stylesOption, formatOption, zoomOption,
                       sizeOption, glyphsOption, thumbnailOption, batchOption});
    parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("The file to draw."));
    parser.addPositionalArgument(QStringLiteral("picture"),
                                 QStringLiteral("The picture to write (not with --batch)."));
    // Qt's application object is made only to show the help, the version or what is wrong with
    // the options (the parser's own output needs it): its set-up (the locale, an event loop)
    // would cost every run, and a run a file is what file managers and scripts do.
    const QStringList arguments = argumentsOf(argc, argv);
    // Held outside the if so that the object, once made, lives as long as main does.
    std::optional<QCoreApplication> app;
    if (!parser.parse(arguments) || parser.isSet(QStringLiteral("help"))
        || parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version"))) {
        app.emplace(argc, argv);
        // process parses again, prints what is due and exits in each of the cases tested above, so
        // the code below runs only with options that parsed.
        parser.process(arguments);
    }

    const QStringList positional = parser.positionalArguments();
    const bool batch = parser.isSet(batchOption);
    // A batch derives the picture names itself and takes one or more documents; without it there
    // must be exactly a document and a picture.
    if (batch ? positional.isEmpty() : positional.size() != 2) {
        std::fputs(batch ? "kelvane-render: give the documents to draw (see --help)\n"
                         : "kelvane-render: give one document and one picture file (see --help)\n",
                   stderr);
        return 2;
    }
    try {
        TRenderSettings settings;
        if (parser.isSet(styleOption)) {
            const TColorStyle style
                = namedStyle(parser.value(styleOption), parser.value(stylesOption));
            settings.style.foreground = rgbOfValue(style.Foreground);
            settings.style.background = rgbOfValue(style.Background);
        } else if (parser.isSet(stylesOption)) {
            // Without --style the file would have no effect, so it is refused rather than ignored.
            throw TKelvaneError(QStringLiteral("--styles names the file of --style; give both."));
        }
        // Single colors come after the style so that they win over it: --style with --fg alone
        // keeps the style's background.
        if (parser.isSet(fgOption))
            settings.style.foreground = parseColor(parser.value(fgOption));
        if (parser.isSet(bgOption))
            settings.style.background = parseColor(parser.value(bgOption));
        if (parser.isSet(zoomOption))
            settings.style.zoom
                = parseWhole(parser.value(zoomOption), kMaxExportZoom, QStringLiteral("zoom"),
                             QStringLiteral("a whole number"));
        if (parser.isSet(sizeOption))
            settings.size = parseSize(parser.value(sizeOption));
        if (parser.isSet(thumbnailOption))
            settings.thumbnailSide = parseWhole(parser.value(thumbnailOption), kMaxThumbnailSide,
                                                QStringLiteral("thumbnail size"),
                                                QStringLiteral("the longest side in pixels"));
        // An explicit format goes before the picture's suffix. A batch has no picture name to look
        // at, so without --format it keeps the default, PNG.
        if (parser.isSet(formatOption))
            settings.format = parseFormat(parser.value(formatOption));
        else if (!batch)
            settings.format = exportFormatOfFile(positional.at(1)).value_or(TExportFormat::Png);
        // The settings tell whether the options were given: parseWhole refuses a side below 1, and
        // a QSize not yet set is invalid.
        if (settings.thumbnailSide > 0 && settings.size.isValid())
            throw TKelvaneError(QStringLiteral("Give either --size or --thumbnail."));
        // A thumbnail's scale follows from its size, and renderDocument does not use the zoom for
        // it.
        if (settings.thumbnailSide > 0 && parser.isSet(zoomOption))
            throw TKelvaneError(QStringLiteral("Give either --zoom or --thumbnail."));
        // Only a format asked for by --format is a contradiction; one taken from the picture's
        // suffix is replaced by PNG in the next step.
        if ((settings.thumbnailSide > 0 || settings.size.isValid()) && parser.isSet(formatOption)
            && settings.format != TExportFormat::Png)
            throw TKelvaneError(QStringLiteral("--size and --thumbnail draw PNG pictures."));
        if (settings.thumbnailSide > 0 || settings.size.isValid())
            settings.format = TExportFormat::Png;
        // Loaded after the checks, so a wrong option is reported without reading glyph files, and
        // once for all documents of a batch.
        settings.glyphs = readGlyphs(parser.values(glyphsOption));

        if (batch)
            return renderBatch(parser.value(batchOption), positional, settings);
        bool failed = false;
        const QString message
            = renderAndWrite(positional.at(0), positional.at(1), settings, failed);
        if (!message.isEmpty())
            report(message);
        return failed ? 1 : 0;
    } catch (const TKelvaneError &error) {
        // Errors in options, styles and glyphs arrive here; those of drawing and writing were
        // already turned into a message by renderAndWrite.
        report(error.message());
        return 1;
    }
}
