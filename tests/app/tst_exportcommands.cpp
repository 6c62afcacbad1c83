// SPDX-License-Identifier: GPL-3.0-or-later
// File > Export..., Print... and Print Preview... of the main window, driven through its
// menu items. The export dialog is answered through the dialog seams (or, for its check box,
// as a user works in it); the file written is compared with what the export core makes of
// the same bytes in the colors and zoom on screen. Printing goes to a PDF file through the
// real print dialog, and pdftoppm turns its pages back into pixels, which are compared with
// the reference raster line for line.
#include "app/mKelvane.h"
#include "app/textarea/textarea.h"
#include "common/asuser.h"
#include "common/namedchild.h"
#include "common/scratch.h"
#include "export/artexport.h"
#include "platform/gui/dialogseams.h"
#include "styles/colorstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/stat.h>

Q_DECLARE_METATYPE(TExportFormat)

namespace {

// Runs the answer on the next modal dialog of type T once it shows (waiting up to five
// seconds), as the user would work in it.
template <typename T>
void whenDialogShows(std::function<void(T *)> answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, deadline] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            answer(dialog);
        else
            qWarning("no %s appeared", T::staticMetaObject.className());
    });
    timer->start();
}

// Lines that each show their number, and a full block in the same column on every line.
QByteArray numberedLines(int count)
{
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << QByteArray(20, '\xDB') + ' ' + QByteArray::number(i);
    return lines.join("\r\n");
}

// The pages of a PDF file as pictures at the resolution.
QList<QImage> pdfPages(const QString &pdf, int dpi)
{
    const QString dir = TScratch::folder(QStringLiteral("pages"));
    QProcess process;
    // Without smoothing, so that every pixel is wholly ink or paper; as plain pixmaps, which
    // are written and read back without the cost of compressing the big pages.
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"),
                   QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), pdf,
                   dir + QStringLiteral("page")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("pdftoppm failed: %s", process.readAllStandardError().constData());
    QList<QImage> pages;
    const QStringList names
        = QDir(dir).entryList({QStringLiteral("page-*.ppm")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        pages << QImage(dir + name).convertToFormat(QImage::Format_RGB32);
    return pages;
}

// The rows [top, top + height) of the picture equal the reference's rows from first, over the
// reference's width from left; empty when so, else where not.
QString blockDifference(const QImage &page, int left, int top, const QImage &reference, int first,
                        int height)
{
    for (int y = 0; y < height; ++y) {
        const auto *got = reinterpret_cast<const QRgb *>(page.constScanLine(top + y)) + left;
        const auto *want = reinterpret_cast<const QRgb *>(reference.constScanLine(first + y));
        for (int x = 0; x < reference.width(); ++x)
            if ((got[x] & 0xFFFFFF) != (want[x] & 0xFFFFFF))
                return QStringLiteral("page pixel %1,%2 is #%3, the reference's %4,%5 #%6")
                    .arg(left + x)
                    .arg(top + y)
                    .arg(got[x] & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(x)
                    .arg(first + y)
                    .arg(want[x] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
    return QString();
}

} // namespace

class TestExportCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TKelvane> makeWindow(const QByteArray &text)
    {
        auto window = std::make_unique<TKelvane>(TKelvaneFolders {
            TScratch::folder(QStringLiteral("program")), TScratch::folder(QStringLiteral("temp"))});
        window->document()->setText(text);
        window->resize(640, 460);
        window->show();
        return window;
    }

    // The colors the selected style has on screen, swapped when inverted.
    static TExportStyle styleOnScreen(const TKelvane &window, bool inverted, int zoom)
    {
        const TColorStyle &style = window.styles().at(window.selectedStyle());
        const QRgb fg = colorFromValue(style.Foreground).rgb();
        const QRgb bg = colorFromValue(style.Background).rgb();
        return inverted ? TExportStyle {bg, fg, zoom} : TExportStyle {fg, bg, zoom};
    }

    // 288 dots per inch on a page of whole points with half-inch margins: the printable
    // area is 2112 x 2912 dots, room for 80 columns at 3 dots a pixel.
    static constexpr int kDpi = 288;
    static constexpr int kMargin = kDpi / 2;
    static constexpr int kScale = 3;

    // File > Print... to a PDF file, the dialog answered by choose and accepted; the pages
    // printed as pictures.
    QList<QImage> printThroughDialog(TKelvane &window, std::function<void(QPrintDialog *)> choose)
    {
        const QString pdf = TScratch::folder(QStringLiteral("print")) + QStringLiteral("art.pdf");
        bool shown = false;
        whenDialogShows<QPrintDialog>([&](QPrintDialog *dialog) {
            shown = true;
            QCOMPARE(dialog->objectName(), QStringLiteral("pdPrint"));
            QVERIFY(namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintColors")));
            QVERIFY(namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintHeader")));
            // The options are a tab of the dialog's own.
            auto *options = namedChild<QWidget>(dialog, QStringLiteral("paPrintOptions"));
            bool inTab = false;
            for (QTabWidget *tabs : dialog->findChildren<QTabWidget *>())
                inTab = inTab
                    || (tabs->indexOf(options) >= 0
                        && tabs->tabText(tabs->indexOf(options)) == QStringLiteral("Text art"));
            QVERIFY(inTab);
            QPrinter *printer = dialog->printer();
            printer->setOutputFileName(pdf);
            printer->setResolution(kDpi);
            printer->setPageLayout(QPageLayout(QPageSize(QSizeF(600, 800), QPageSize::Point),
                                               QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                               QPageLayout::Point));
            choose(dialog);
            // Accepted as it stands: the dialog's own accept() would take the printer's
            // settings from its fields.
            dialog->done(QDialog::Accepted);
        });
        trigger(window, "mmiPrint");
        if (!shown)
            return {};
        return pdfPages(pdf, kDpi);
    }

private slots:
    void init() { TDialogSeams::clear(); }

    void cleanup()
    {
        QCOMPARE(TDialogSeams::pendingAnswers(), 0);
        TDialogSeams::clear();
    }

    // The file written is the export core's picture of the whole document in the style and
    // zoom on screen.
    void exportWritesTheArtAsShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("lines");
        QTest::newRow("png") << "art.png" << false << 1 << 5;
        QTest::newRow("svg inverted") << "art.svg" << true << 1 << 5;
        QTest::newRow("pdf zoomed") << "art.PDF" << false << 3 << 5;
        QTest::newRow("png inverted zoomed") << "art.png" << true << 2 << 5;
        // 48 pixels a line: a PNG holds 682 lines, the rest go to a second one.
        QTest::newRow("png in two parts") << "art.png" << false << 4 << 700;
    }

    void exportWritesTheArtAsShown()
    {
        QFETCH(QString, name);
        QFETCH(bool, inverted);
        QFETCH(int, zoom);
        QFETCH(int, lines);
        const QByteArray text = numberedLines(lines) + "\r\n\t\xB0\xB1\xB2";
        const auto window = makeWindow(text);
        namedChild<QCheckBox>(window.get(), QStringLiteral("chkInvert"))->setChecked(inverted);
        window->textArea()->setZoom(zoom);

        const QString dir = TScratch::folder(QStringLiteral("out"));
        TDialogSeams::queueFileName(dir + name);
        trigger(*window, "mmiExport");
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().objectName, QStringLiteral("sdExport"));

        const QString expectedDir = TScratch::folder(QStringLiteral("expected"));
        TExportOptions options;
        options.style = styleOnScreen(*window, inverted, zoom);
        exportArt(text, *exportFormatOfFile(name), options, expectedDir + name);
        const QStringList expected = QDir(expectedDir).entryList(QDir::Files);
        QCOMPARE(QDir(dir).entryList(QDir::Files), expected);
        for (const QString &file : expected)
            QVERIFY2(TScratch::readFile(dir + file) == TScratch::readFile(expectedDir + file),
                     qPrintable(file));
    }

    // A file that is there is replaced only when the user agrees; No is the default answer.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("yes") << QMessageBox::Yes;
        QTest::newRow("no") << QMessageBox::No;
    }

    void exportAsksBeforeReplacing()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        const auto window = makeWindow(numberedLines(2));
        const QString path = TScratch::folder(QStringLiteral("out")) + QStringLiteral("a.svg");
        TScratch::writeFile(path, "before");
        TDialogSeams::queueFileName(path);
        TDialogSeams::queueAnswer(answer);
        trigger(*window, "mmiExport");
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().objectName, QStringLiteral("replaceExportPrompt"));
        QVERIFY(shown.last().text.contains(path));
        QCOMPARE(TScratch::readFile(path) == "before", answer == QMessageBox::No);
    }

    // With the box checked in the dialog, only the lines the window shows: from the first
    // in view to the last, whole or in part.
    void exportOnlyTheLinesOnScreen()
    {
        const QByteArray text = numberedLines(200);
        const auto window = makeWindow(text);
        TTextArea *area = window->textArea();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        area->verticalScrollBar()->setValue(50);
        const int inView = (area->viewport()->height() + 11) / 12;
        QVERIFY(inView > 3 && 50 + inView < 200);

        const QString path = TScratch::folder(QStringLiteral("out")) + QStringLiteral("view");
        whenDialogShows<QFileDialog>([path](QFileDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("sdExport"));
            auto *box = namedChild<QCheckBox>(dialog, QStringLiteral("chkExportInView"));
            QVERIFY(box && box->isVisible() && !box->isChecked());
            box->click();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        trigger(*window, "mmiExport");

        // The name without a suffix took the first filter's.
        const QImage written(path + QStringLiteral(".png"));
        QVERIFY(!written.isNull());
        TExportOptions options;
        options.style = styleOnScreen(*window, false, 1);
        options.firstLine = 50;
        options.lineCount = inView;
        const QList<TExportFile> expected
            = encodeExport(text, TExportFormat::Png, options, path + QStringLiteral(".png"));
        QCOMPARE(TScratch::readFile(path + QStringLiteral(".png")), expected.first().bytes);
        QCOMPARE(written.height(), inView * 12);

        // The box stays checked for the next export, which the seams answer.
        TDialogSeams::queueFileName(path + QStringLiteral(".svg"));
        trigger(*window, "mmiExport");
        TDialogSeams::takeShown();
        QCOMPARE(TScratch::readFile(path + QStringLiteral(".svg")),
                 encodeExport(text, TExportFormat::Svg, options, path).first().bytes);
    }

    // A picture that cannot be made, or a name that chooses none, ends in the error box and
    // writes nothing.
    void exportErrorsWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("too wide for a PNG") << QByteArray(5000, '\xDB') << "wide.png"
                                            << "at most 32767 pixels on a side";
        QTest::newRow("no picture type") << QByteArray("art") << "art.txt"
                                         << ".png, .svg or .pdf";
    }

    void exportErrorsWriteNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const auto window = makeWindow(text);
        const QString dir = TScratch::folder(QStringLiteral("out"));
        TDialogSeams::queueFileName(dir + name);
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        trigger(*window, "mmiExport");
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().objectName, QStringLiteral("errorBox"));
        QVERIFY2(
            shown.last().text.startsWith(QStringLiteral("Cannot export \"%1\"").arg(dir + name)),
            qPrintable(shown.last().text));
        QVERIFY2(shown.last().text.contains(reason), qPrintable(shown.last().text));
        QVERIFY(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void exportToAWriteProtectedFolder()
    {
        KELVANE_RUN_AS_NOBODY();
        const auto window = makeWindow(numberedLines(3));
        const QString dir = TScratch::folder(QStringLiteral("protected"));
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0555) == 0);
        TDialogSeams::queueFileName(dir + QStringLiteral("art.png"));
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        trigger(*window, "mmiExport");
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.last().text.contains(dir), qPrintable(shown.last().text));
        QVERIFY2(shown.last().text.contains(QStringLiteral("does not allow new files")),
                 qPrintable(shown.last().text));
        QVERIFY(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Three pages broken between lines: together they show every line once, in order, each
    // page's art equal to the reference raster of its lines at a whole scale; black on white
    // unless the style's colors were chosen, under a header unless it was turned off.
    void printBreaksPagesBetweenLines_data()
    {
        QTest::addColumn<bool>("colors");
        QTest::addColumn<bool>("header");
        QTest::newRow("default") << false << true;
        QTest::newRow("no header") << false << false;
        QTest::newRow("style colors") << true << true;
    }

    void printBreaksPagesBetweenLines()
    {
        QFETCH(bool, colors);
        QFETCH(bool, header);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        constexpr int kLines = 170;
        const QByteArray text = numberedLines(kLines);
        const auto window = makeWindow(text);
        bool defaults = false;
        const QList<QImage> pages = printThroughDialog(*window, [&](QPrintDialog *dialog) {
            auto *colorBox = namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintColors"));
            auto *headerBox = namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintHeader"));
            defaults = !colorBox->isChecked() && headerBox->isChecked();
            colorBox->setChecked(colors);
            headerBox->setChecked(header);
        });
        QVERIFY(defaults);
        QCOMPARE(window->findChild<QAction *>(QStringLiteral("mmiPrint"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+P")));

        QCOMPARE(pages.size(), 3);
        const QRgb ink = colors ? window->textArea()->textColor().rgb() : qRgb(0, 0, 0);
        const QRgb paper
            = colors ? window->textArea()->backgroundColor().rgb() : qRgb(255, 255, 255);
        const QImage reference
            = TArtRaster(artLines(text), displayFontGlyphs()).image(ink, paper, kScale);
        // Column 10 is a full block on every line: its ink marks the lines on a page.
        const int probe = kMargin + 10 * 8 * kScale + 1;
        int line = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QImage &page = pages.at(p);
            int top = -1, bottom = -1;
            for (int y = kMargin; y < page.height() - kMargin; ++y) {
                if ((page.pixel(probe, y) & 0xFFFFFF) == (ink & 0xFFFFFF)) {
                    if (top < 0)
                        top = y;
                    bottom = y + 1;
                }
            }
            QVERIFY2(top >= 0, qPrintable(QStringLiteral("page %1 has no art").arg(p + 1)));
            const int lineDots = 12 * kScale;
            QVERIFY2((bottom - top) % lineDots == 0,
                     qPrintable(QStringLiteral("page %1 cuts a line").arg(p + 1)));
            const int count = (bottom - top) / lineDots;
            QVERIFY(count > 0 && line + count <= kLines);
            const QString difference
                = blockDifference(page, kMargin, top, reference, line * lineDots, bottom - top);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            line += count;

            // The header: text above the art, or the art at the top of the printable area.
            bool marked = false;
            for (int y = kMargin; y < top && !marked; ++y)
                for (int x = kMargin; x < page.width() - kMargin && !marked; ++x)
                    marked = (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            QCOMPARE(marked, header);
            QCOMPARE(top == kMargin, !header);
            // Nothing outside the art but the header: the page around it stays paper-white.
            for (int y : {bottom, page.height() - kMargin - 1})
                QCOMPARE(page.pixel(kMargin + reference.width() + 1, y) & 0xFFFFFF, 0xFFFFFFu);
        }
        QCOMPARE(line, kLines);
    }

    // A range of pages prints just those pages, numbered as in the whole; the choices of the
    // last print are kept for the next.
    void printOnlyTheChosenPages()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        const auto window = makeWindow(numberedLines(170));
        const QList<QImage> all = printThroughDialog(*window, [](QPrintDialog *dialog) {
            namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintColors"))->setChecked(true);
        });
        QCOMPARE(all.size(), 3);
        bool kept = false;
        const QList<QImage> chosen = printThroughDialog(*window, [&kept](QPrintDialog *dialog) {
            kept = namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintColors"))->isChecked();
            dialog->printer()->setPrintRange(QPrinter::PageRange);
            dialog->printer()->setFromTo(2, 3);
        });
        QVERIFY(kept);
        QCOMPARE(chosen.size(), 2);
        QVERIFY(chosen.at(0) == all.at(1));
        QVERIFY(chosen.at(1) == all.at(2));
    }

    // The preview shows the options and follows them at once.
    void previewFollowsTheOptions()
    {
        const auto window = makeWindow(numberedLines(30));
        QImage blackOnWhite, inColors;
        int pages = 0;
        whenDialogShows<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("ppdPrint"));
            auto *preview = dialog->findChild<QPrintPreviewWidget *>();
            auto *colorBox = namedChild<QCheckBox>(dialog, QStringLiteral("chkPrintColors"));
            QVERIFY(preview && colorBox && colorBox->isVisible());
            pages = preview->pageCount();
            blackOnWhite = preview->grab().toImage();
            colorBox->setChecked(true);
            QCoreApplication::processEvents();
            inColors = preview->grab().toImage();
            dialog->reject();
        });
        trigger(*window, "mmiPrintPreview");
        QCOMPARE(pages, 1);
        // The style's text color fills the page's art once chosen.
        const QRgb text = window->textArea()->textColor().rgb();
        const auto countOf = [](const QImage &image, QRgb color) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
            return count;
        };
        QVERIFY(!blackOnWhite.isNull() && !inColors.isNull());
        QVERIFY2(countOf(inColors, text) > countOf(blackOnWhite, text) + 1000,
                 qPrintable(QStringLiteral("%1 pixels of the text color before, %2 after")
                                .arg(countOf(blackOnWhite, text))
                                .arg(countOf(inColors, text))));
    }
};

QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
