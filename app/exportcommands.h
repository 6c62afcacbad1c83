// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/printlayout.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QFileDialog;
class QPrinter;
class QWidget;
class TStatusHints;
class TTextArea;

// The main window's File > Export..., Print... and Print Preview...: the art of the text
// area's document, in the colors and zoom it is shown in, as a PNG, SVG or PDF picture
// (export/artexport.h) or on printed pages (export/printlayout.h). The export dialog and the
// printer's settings are kept for the next time; the print options (the style's colors or
// black on white, the header) are a tab of the print dialog and a bar of the preview.
class TExportCommands : public QObject
{
    Q_OBJECT

public:
    // fileName gives the document's file name ("" while untitled).
    TExportCommands(QWidget *window, TTextArea *textArea, TStatusHints *hints,
                    std::function<QString()> fileName);
    ~TExportCommands() override;

    // The commands; they throw TKelvaneError naming the file and the reason when they fail,
    // and write nothing broken then.
    void exportArt();
    void print();
    void printPreview();

    const TPrintOptions &printOptions() const { return FPrintOptions; }

private:
    QFileDialog *exportDialog();
    QString initialExportName() const;
    QPrinter &printer();
    QWidget *makePrintOptions(QWidget *parent, bool across);
    void takePrintOptions(const QWidget *options);
    void printTo(QPrinter &printer);
    QString documentTitle() const;

    QWidget *FWindow;
    TTextArea *FTextArea;
    TStatusHints *FHints;
    std::function<QString()> FFileName;
    QFileDialog *sdExport = nullptr; // made when first needed
    QCheckBox *chkExportInView = nullptr; // in sdExport: only the lines on screen
    std::unique_ptr<QPrinter> FPrinter; // made when first needed
    TPrintOptions FPrintOptions;
};
