// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window.
//
// Component prefixes: tbt tool bar button, sbt flat button, mmi main menu item, pm popup menu,
// pmi popup menu item handler, cb combo box, chk check box, me text area, sbar status bar,
// od/sd open and save dialog, il image list, pa panel.
//
// Subsystems: the document (document/, TDocument) holds the bytes, loads and saves them; the
// text area (app/textarea) shows and edits it. TKelvane coordinates: it turns each user action
// into calls on them and on the window-side part of each subsystem, a small class of its own in
// app/ that the window owns, and keeps the design's handlers as forwards to them. Its document
// commands live in documentcommands.cpp, over the document and its file's name and state
// (documentfile.h: a big document is saved in the background, backgroundsave.h, and a big file
// loaded in pieces, loadprogress.h); its options and the recent files submenu (recentmenu.h) in
// settingscommands.cpp. It installs the display font for the life of the running instances
// (displayfont/fontinstance.h) and colors the text area with the styles of styles/
// (stylecommands.cpp: the style store reads the style file, which the style lists draw; the
// style editor changes the file only through the store operations of this window, TStyleHost).
// Opening a document scans its bytes for web addresses (links/) and fills the link menu
// (linkmenu.h); the character palette (palettecommands.h) puts its bytes into the text area.
// The find bar (findcommands.h) under the text area searches the document's bytes; the status
// bar names the encoding the document was read as (encodingnote.h), which View > Encoding
// chooses (encodingcommands.h). The View menu, the addresses in the text and the document's
// part of the status bar are TViewCommands' (viewcommands.h). Its dialogs are made when first
// asked for (windowdialogs.h). The art is exported as pictures and printed by TExportCommands
// (exportcommands.h), and the file's SAUCE record is shown by File > Properties...
// (propertiescommands.cpp). Modal questions go through platform/gui/dialogseams.h, errors
// through the guard of platform/gui/errorbox.h.

#include "app/windowdialogs.h"
#include "displayfont/fontinstance.h"
#include "styles/gui/stylehost.h"
#include "styles/stylestore.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include "platform/textencoding.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPainter;
class QStatusBar;
class TColorEditor;
class TDocument;
class TDocumentFile;
class TEncodingCommands;
class TExportCommands;
class TLinkMenu;
class TNFOAbout;
class TPaletteCommands;
class TRecentMenu;
class TStatusHints;
class TTextArea;
class TViewCommands;

namespace Ui {
class TKelvane;
}

// The folders the program works in; passed in so that tests run in a scratch folder.
struct TKelvaneFolders
{
    QString programFolder; // kelvane.ini and the style files, with a trailing "/"
    QString tempFolder; // the font file and the instance counter, with a trailing "/"; "" when
                        // there is no safe one: the font is then not installed there
};

class TKelvane : public QMainWindow, public TStyleHost
{
    Q_OBJECT

public:
    // Builds the window and runs its creation steps. Its dialogs are made when first asked for
    // (TWindowDialogs).
    // beforeFirstFont runs once the widgets that need no font are made, before the first
    // font is asked for (the start waits there for prepareFonts()).
    explicit TKelvane(const TKelvaneFolders &folders, QWidget *parent = nullptr,
                      const std::function<void()> &beforeFirstFont = {});
    ~TKelvane() override;

    // What the window's first fonts need from Qt's font list, done ahead and on any thread (the
    // list is shared by all threads): the display face registered, the list read, and the
    // window's own font family looked for. The constructor does whatever of it is not done.
    static void prepareFonts();

    // Loads a file as the new document; asks nothing and records nothing. It is read as the
    // encoding choice says (setEncodingChoice()), else as its bytes suggest.
    void OpenDocument(const QString &path);
    // How the next files are read (--encoding, View > Encoding): for the document while it is
    // open; opening another file forgets it.
    void setEncodingChoice(std::optional<TEncodingChoice> choice);

    TTextArea *textArea() const;
    TNFOAbout *aboutDialog();
    TColorEditor *colorEditor();
    TDocument *document() const;
    const QString &fileName() const;
    bool isModified() const;
    const TKelvaneFolders &folders() const { return FFolders; }
    // The web addresses of the link menu, in the order in which they stand in the document.
    const QList<QByteArray> &hyperlinks() const;

    // The style store: the style file into the store and the style list, and its changes.
    void LoadStyles();
    void SaveStyle(TColorStyle style) override;
    void DeleteStyle(int index) override;
    void UndoStyleChange() override;

    // What the style editor reads.
    const QList<TColorStyle> &styles() const override { return FStyleStore.styles(); }
    int selectedStyle() const override;
    QColor appliedTextColor() const override;
    QColor appliedBackgroundColor() const override;
    bool hasStyleBackup() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setUpStatusBar();
    void setUpTextArea();
    void setUpWindow();
    void setUpImages();
    void setUpToolBar();
    QString toolButtonName(const QAction *action) const;
    void setUpMenus();
    void connectHandlers();

    // Creation and closing.
    void FormCreate();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    void InstallNfoFont(const QString &resourceName);

    // Document operations.
    bool QuerySaveChanges();
    void finishOpen(const QString &path);
    bool leaveDocument();
    void WMDropFiles(const QString &path);

    // Command handlers.
    void actionOpenExecute();
    void mmiNewClick();
    void tbtSaveClick();
    void tbtSaveAsClick();
    void tbtToggleReadOnlyClick();
    void meNFOFileChange();
    void meNFOFileCharactersRefused(qsizetype count);
    void meNFOFileReadOnlyRefused();
    void sbtEditStylesClick();
    void mmiAboutClick();
    void mmiPropertiesClick(); // propertiescommands.cpp
    void mmiCloseClick();

    // The style list (stylecommands.cpp).
    void InstallStarterStyles();
    void showStyles();
    void cbColorSchemeDrawItem(QPainter &canvas, int index, const QRect &rect, bool selected);
    void cbColorSchemeChange();
    void chkbInvertClick();

    // Settings and the recent files list (settingscommands.cpp).
    QString settingsFile() const;
    void LoadSettings();
    void SaveSettings();
    void AddRecentFile(const QString &path);
    void RecentFileItemClick(QAction *item);

    // The link menu, the character palette and the web commands.
    void HyperlinkItemClick(QAction *item);
    void pmiCharsetClick(uchar code);
    void mmiVisitHPClick();
    void mmiOnTheWebClick();
    void mmiVisitSponsorClick();

    // File > Export..., Print... and Print Preview... (exportcommands.cpp).
    void setUpExport();
    void mmiExportClick();
    void mmiPrintClick();
    void mmiPrintPreviewClick();

    // View > Encoding (encodingcommands.cpp).
    void mmiEncodingClick(TEncodingChoice choice);

    std::unique_ptr<Ui::TKelvane> ui;
    QStatusBar *sbarMain = nullptr; // made after the design's widgets (setUpStatusBar)
    TKelvaneFolders FFolders;
    TDocumentFile *FFile = nullptr; // the document meNFOFile shows and edits, its file and saves
    TStyleStore FStyleStore; // the style file of the program folder, one style per item of
                             // cbColorScheme
    TNfoFontInstance FFont; // this instance's part in the display font installed in FFolders
    TWindowDialogs FDialogs;
    TStatusHints *FHints = nullptr; // the status bar's hints, and what commands say there
    TRecentMenu *FRecentMenu = nullptr;
    TLinkMenu *FLinkMenu = nullptr;
    TPaletteCommands *FPalette = nullptr;
    TExportCommands *FExport = nullptr; // the export and print commands
    TViewCommands *FView = nullptr; // the View menu, the text's addresses, the document's status
    TEncodingCommands *FEncoding = nullptr; // View > Encoding, and how the next file is read
};
