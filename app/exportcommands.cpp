// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's export and print commands (TExportCommands), and the handlers of TKelvane
// that call them.
#include "exportcommands.h"

#include "mKelvane.h"

#include "app/statushints.h"
#include "app/textarea/textarea.h"
#include "app/windowdialogs.h"
#include "base/errors.h"
#include "document/document.h"
#include "export/artexport.h"
#include "platform/appinfo.h"
#include "platform/atomicwrite.h"
#include "platform/filename.h"
#include "platform/gui/dialogseams.h"
#include "platform/gui/errorbox.h"

#include "ui_kelvane.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {

// The name filters of the export dialog, each with the suffix it gives a name without one.
struct TExportFilter
{
    QString filter;
    // Without the dot: initialExportName() puts one in front of it.
    QString suffix;
};
// The first entry is the preset: exportDialog() selects its filter and takes its suffix, so the
// list must not be empty. A new kind of picture needs an entry here and an ending that
// exportFormatOfFile() accepts.
const QList<TExportFilter> kExportFilters = {
    {QStringLiteral("PNG pictures (*.png)"), QStringLiteral("png")},
    {QStringLiteral("SVG pictures (*.svg)"), QStringLiteral("svg")},
    {QStringLiteral("PDF documents (*.pdf)"), QStringLiteral("pdf")},
};

// The names of the files that a write would replace.
QStringList takenNames(const QList<TExportFile> &files)
{
    QStringList taken;
    for (const TExportFile &file : files)
        if (fileExists(file.path, TLinks::NotFollowed))
            taken.append(file.path);
    return taken;
}

} // namespace

// The window owns this object and is the parent of its dialogs. The file name comes as a function
// and is asked for at each use, so a document renamed or newly opened later is named correctly.
TExportCommands::TExportCommands(QWidget *window, TTextArea *textArea, TStatusHints *hints,
                                 std::function<QString()> fileName)
    : QObject(window), FWindow(window), FTextArea(textArea), FHints(hints),
      FFileName(std::move(fileName))
{
    setObjectName(QStringLiteral("FExportCommands"));
}

// Defined here and not in the header, where QPrinter is only declared: the unique_ptr needs the
// complete type to delete it.
TExportCommands::~TExportCommands() = default;

// ---- Export

QFileDialog *TExportCommands::exportDialog()
{
    // Built once and owned by the window. Later calls return the same dialog, so the chosen filter
    // and the check box keep their state, and the connections below are not made twice.
    if (sdExport)
        return sdExport;
    sdExport = new QFileDialog(FWindow, QStringLiteral("Export"));
    sdExport->setObjectName(QStringLiteral("sdExport"));
    // Qt's own dialog is needed because a check box is added to its layout further down; a native
    // dialog has no layout to add to.
    sdExport->setOption(QFileDialog::DontUseNativeDialog);
    sdExport->setAcceptMode(QFileDialog::AcceptSave);
    sdExport->setFileMode(QFileDialog::AnyFile);
    // The program asks itself, once it knows every file the export makes.
    sdExport->setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const TExportFilter &filter : kExportFilters)
        filters << filter.filter;
    sdExport->setNameFilters(filters);
    sdExport->selectNameFilter(filters.first());
    sdExport->setDefaultSuffix(kExportFilters.first().suffix);
    sdExport->setSizeGripEnabled(true);
    // The file type is the filter's: a name typed without a suffix takes the filter's.
    connect(sdExport, &QFileDialog::filterSelected, sdExport, [this](const QString &chosen) {
        // Qt reports the chosen filter by its text, so the entry is found by comparing the whole
        // text. The suffix set here also serves initialExportName() at the next export.
        for (const TExportFilter &filter : kExportFilters)
            if (filter.filter == chosen)
                sdExport->setDefaultSuffix(filter.suffix);
    });
    // As in the document's file dialogs: the name field's completion list, left open when
    // Enter in it chose the file, closes with the dialog.
    connect(sdExport, &QDialog::finished, sdExport, [this] {
        for (QCompleter *completer : sdExport->findChildren<QCompleter *>())
            if (completer->popup()->isVisible())
                completer->popup()->hide();
    });
    // A child of the dialog, so it lives as long as the dialog does, and exportArt() can still
    // read it after the dialog has closed.
    chkExportInView = new QCheckBox(QStringLiteral("Only the lines shown in the window"), sdExport);
    chkExportInView->setObjectName(QStringLiteral("chkExportInView"));
    chkExportInView->setStatusTip(
        QStringLiteral("Export only the lines of the text that the window shows now."));
    // The dialog's own layout is a grid; the check box goes below it, across.
    if (auto *grid = qobject_cast<QGridLayout *>(sdExport->layout()))
        grid->addWidget(chkExportInView, grid->rowCount(), 0, 1, grid->columnCount());
    else
        sdExport->layout()->addWidget(chkExportInView);
    return sdExport;
}

// The document's name with the suffix of the chosen file type, in its folder; "" while
// untitled.
QString TExportCommands::initialExportName() const
{
    // Needs sdExport to exist, since the suffix is read from it: exportArt() calls exportDialog()
    // first.
    const QString name = FFileName();
    if (name.isEmpty())
        return QString();
    const QFileInfo info(name);
    // Only the last suffix is replaced: "/art/logo.v2.nfo" with the PNG filter chosen gives
    // "/art/logo.v2.png".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
        + sdExport->defaultSuffix();
}

// Goes from asking for a name through encoding and the question about replacing to writing. Until
// the loop at the end no file is written, so a cancelled dialog, a refused replacement or an error
// before that leaves the disk as it was.
void TExportCommands::exportArt()
{
    TDocument *document = FTextArea->document();
    // The rest of a file still loading is read now, so that the export takes the whole art and not
    // just the part read so far.
    document->finishLoading();
    QFileDialog *dialog = exportDialog();
    const QString path = execFileDialog(*dialog, initialExportName());
    if (path.isEmpty())
        return;
    // The ending of the name decides, not the filter: "logo.svg" typed under the PNG filter is
    // exported as SVG, as the default suffix goes only to a name that has none.
    const std::optional<TExportFormat> format = exportFormatOfFile(path);
    if (!format)
        throw TKelvaneError(
            fileErrorMessage(QStringLiteral("export"), path,
                             QStringLiteral("the name must end in .png, .svg or .pdf, which "
                                            "chooses the kind of picture")));
    TExportOptions options;
    options.style
        = {FTextArea->textColor().rgb(), FTextArea->backgroundColor().rgb(), FTextArea->zoom()};
    // With the box off, the line fields keep the defaults of TExportOptions. With it on, the range
    // is read after the dialog has closed, from the view as it is then.
    if (chkExportInView->isChecked()) {
        options.firstLine = FTextArea->firstLineInView();
        options.lineCount = FTextArea->lineCountInView();
    }
    // Made whole in memory first: a picture that cannot be made writes nothing.
    const QList<TExportFile> files
        = encodeExport(document->buffer().bytes(), *format, options, path);
    // One export can make several files, and their names are known only after encoding, so the
    // question about replacing covers the full list and comes this late.
    const QStringList taken = takenNames(files);
    if (!taken.isEmpty()
        && !replaceConfirmed(FWindow, taken, QStringLiteral("replaceExportPrompt")))
        return;
    for (const TExportFile &file : files)
        writeFileAtomically(file.path, file.bytes);
    // The two paths go into one arg() call, which fills both places in a single pass: a "%3"
    // inside the first path is not taken for a place to fill.
    FHints->showMessage(files.size() == 1
                            ? QStringLiteral("Exported to \"%1\".").arg(path)
                            : QStringLiteral("Exported to %1 pictures, \"%2\" to \"%3\".")
                                  .arg(files.size())
                                  .arg(files.first().path, files.last().path));
}

// ---- Print

QPrinter &TExportCommands::printer()
{
    // Print and preview share this one printer, so settings made in one dialog are there in the
    // other.
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

QString TExportCommands::documentTitle() const
{
    // Serves as the name of the print job and as the title handed to the page layout; the folder
    // is left out.
    const QString name = FFileName();
    return name.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(name).fileName();
}

// The print options as check boxes, in a column (a tab of the print dialog) or across (a bar
// of the preview).
QWidget *TExportCommands::makePrintOptions(QWidget *parent, bool across)
{
    // The boxes start from FPrintOptions, and takePrintOptions() reads them back by their object
    // names. A name changed here must be changed there too. The parent dialog owns the widget.
    auto *options = new QWidget(parent);
    options->setObjectName(QStringLiteral("paPrintOptions"));
    options->setWindowTitle(QStringLiteral("Text art")); // the tab's caption
    auto *layout
        = new QBoxLayout(across ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, options);
    auto *colors = new QCheckBox(QStringLiteral("Print in the style's colors"), options);
    colors->setObjectName(QStringLiteral("chkPrintColors"));
    colors->setToolTip(QStringLiteral("Off: black on white, which saves ink."));
    colors->setChecked(FPrintOptions.styleColors);
    auto *header = new QCheckBox(QStringLiteral("Header with file name and page number"), options);
    header->setObjectName(QStringLiteral("chkPrintHeader"));
    header->setChecked(FPrintOptions.header);
    layout->addWidget(colors);
    layout->addWidget(header);
    layout->addStretch();
    return options;
}

// Both lookups are used without a null check, so options must be a widget made by
// makePrintOptions().
void TExportCommands::takePrintOptions(const QWidget *options)
{
    FPrintOptions.styleColors
        = options->findChild<QCheckBox *>(QStringLiteral("chkPrintColors"))->isChecked();
    FPrintOptions.header
        = options->findChild<QCheckBox *>(QStringLiteral("chkPrintHeader"))->isChecked();
}

// The common end of print() and printPreview(). The printer is a parameter because the preview
// hands over its own target for each repaint. Colors and options are read at the time of the call,
// so a repaint shows the latest choice.
void TExportCommands::printTo(QPrinter &printer)
{
    TDocument *document = FTextArea->document();
    document->finishLoading();
    // Set before begin(), which starts the job under this name.
    printer.setDocName(documentTitle());
    QPainter painter;
    // A set output file name means printing to a file, so the error then names that file;
    // otherwise it names the printer.
    if (!painter.begin(&printer)) {
        const QString target = printer.outputFileName();
        throw TKelvaneError(target.isEmpty()
                                ? QStringLiteral("Cannot print: the printer \"%1\" cannot be "
                                                 "started.")
                                      .arg(printer.printerName())
                                : fileErrorMessage(QStringLiteral("print to"), target,
                                                   QStringLiteral("it cannot be written")));
    }
    TPrintJob job;
    job.document = document->buffer().bytes();
    job.foreground = FTextArea->textColor().rgb();
    job.background = FTextArea->backgroundColor().rgb();
    job.options = FPrintOptions;
    job.title = documentTitle();
    // Without a page range the job keeps its default pages. With pages 2 to 4 chosen, fromPage is
    // 2 and toPage is 4.
    if (printer.printRange() == QPrinter::PageRange) {
        job.fromPage = printer.fromPage();
        job.toPage = printer.toPage();
    }
    printArt(painter, printer, job);
    // Ends the print job; if printArt() throws, the painter's destructor ends it instead.
    painter.end();
}

void TExportCommands::print()
{
    FTextArea->document()->finishLoading();
    QPrintDialog dialog(&printer(), FWindow);
    dialog.setObjectName(QStringLiteral("pdPrint"));
    QWidget *options = makePrintOptions(&dialog, false);
    dialog.setOptionTabs({options});
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read only after the dialog is accepted, so a cancelled one leaves the stored options as they
    // were. The dialog, which owns the boxes, still exists here.
    takePrintOptions(options);
    printTo(printer());
}

// The preview shows the pages as they will be printed; its options bar changes them at once
// and is kept for the next print.
void TExportCommands::printPreview()
{
    FTextArea->document()->finishLoading();
    QPrintPreviewDialog dialog(&printer(), FWindow);
    dialog.setObjectName(QStringLiteral("ppdPrint"));
    QWidget *options = makePrintOptions(&dialog, true);
    dialog.layout()->addWidget(options);
    // May be null; a toggled option is then still stored, only without an immediate repaint.
    auto *preview = dialog.findChild<QPrintPreviewWidget *>();
    // printTo() can throw while Qt is emitting this signal, so the call goes through guarded(),
    // with the preview as the parent for its message.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [this, &dialog](QPrinter *target) { guarded(&dialog, [&] { printTo(*target); }); });
    // A toggle stores the options first and then asks for a repaint, which emits paintRequested
    // and runs printTo() with the new values. The other order would draw the old ones.
    for (QCheckBox *box : options->findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, &dialog, [this, options, preview] {
            takePrintOptions(options);
            if (preview)
                preview->updatePreview();
        });
    // The result is not looked at: the options were stored at each toggle, so they stay however
    // the preview is closed.
    dialog.exec();
}

// ---- The window's handlers

void TKelvane::setUpExport()
{
    // The text area and FHints are handed over as they are now, so both must exist before this
    // runs.
    FExport = new TExportCommands(this, ui->meNFOFile, FHints, [this] { return fileName(); });
    // The commands report failure by throwing, so all three actions are connected through
    // guardedSlot() and not directly.
    connect(ui->mmiExport, &QAction::triggered, this, guardedSlot(this, &TKelvane::mmiExportClick));
    connect(ui->mmiPrint, &QAction::triggered, this, guardedSlot(this, &TKelvane::mmiPrintClick));
    connect(ui->mmiPrintPreview, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::mmiPrintPreviewClick));
}

void TKelvane::mmiExportClick()
{
    FExport->exportArt();
}

void TKelvane::mmiPrintClick()
{
    FExport->print();
}

void TKelvane::mmiPrintPreviewClick()
{
    FExport->printPreview();
}
