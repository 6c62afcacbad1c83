// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window.
//
// Component prefixes: tbt tool bar button, sbt flat button, mmi main menu item, pm popup menu,
// pmi popup menu item handler, cb combo box, chk check box, me text area, sbar status bar,
// od/sd open and save dialog, il image list, pa panel.
//
// Subsystems: the document (document/, TDocument) holds the bytes, loads and saves them; the
// text area (app/textarea) shows and edits it. TKelvane turns each user action into calls on
// them: its document commands live in documentcommands.cpp, and each later subsystem's
// commands in a file of its own. It reads and writes its INI files through the profile layer
// (settings/), installs the display font for the life of the running instances (font/), and
// colors the text area with the styles of styles/ (stylecommands.cpp: the style store reads the
// style file into FStyles, which the style lists draw; the style editor changes the file only
// through the store operations of this window, TStyleHost). Opening a document scans
// its bytes for web addresses (links/) and fills the link menu; the character palette
// (app/palette) puts its bytes into the text area (linkcommands.cpp). The find bar (app/find)
// under the text area searches the document's bytes; the status bar says "UTF-8" while the
// document came from UTF-8 text art (findcommands.cpp). Modal questions go through
// platform/gui/dialogseams.h, errors through the guard of platform/gui/errorbox.h.

#include "styles/gui/stylehost.h"
#include "styles/stylestore.h"

#include "settings/recentfiles.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include "platform/textencoding.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPainter;
class QUrl;
class TCharsetPalette;
class TDocument;
class TFindBar;
class TLoadProgress;
class TTextArea;
class TNFOAbout;
class TColorEditor;
class TStatusHints;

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
    // Builds the window and runs its creation steps. Its two dialogs, the About dialog and the
    // style editor, live as long as the window; each is made when first asked for, as the file
    // dialogs are: building them at every start would cost time before the window is seen, or
    // a pause just after, and memory for dialogs most starts never show.
    explicit TKelvane(const TKelvaneFolders &folders, QWidget *parent = nullptr);
    ~TKelvane() override;

    // Loads a file as the new document; asks nothing and records nothing. It is read as the
    // encoding choice says (setEncodingChoice()), else as its bytes suggest.
    void OpenDocument(const QString &path);
    // How the next files are read (--encoding, View > Encoding): for the document while it is
    // open; opening another file forgets it.
    void setEncodingChoice(std::optional<TEncodingChoice> choice) { FEncodingChoice = choice; }

    TTextArea *textArea() const;
    TNFOAbout *aboutDialog();
    TColorEditor *colorEditor();
    TDocument *document() const { return FDocument; }
    const QString &fileName() const { return FFileName; }
    bool isModified() const { return FModified; }
    const TKelvaneFolders &folders() const { return FFolders; }
    // The web addresses of the link menu, in the order in which they stand in the document.
    const QList<QByteArray> &hyperlinks() const { return FLinks; }

    // The style store: the style file into FStyles and the style list, and its changes.
    void LoadStyles();
    void SaveStyle(TColorStyle style) override;
    void DeleteStyle(int index) override;
    void UndoStyleChange() override;

    // What the style editor reads.
    const QList<TColorStyle> &styles() const override { return FStyles; }
    int selectedStyle() const override;
    QColor appliedTextColor() const override;
    QColor appliedBackgroundColor() const override;
    bool hasStyleBackup() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setUpWindow();
    void setUpImages();
    void setUpToolBar();
    QString toolButtonName(const QAction *action) const;
    void setUpMenus();
    void connectHandlers();
    QFileDialog *openDialog();
    QFileDialog *saveDialog();

    // Creation and closing.
    void FormCreate();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    void InstallNfoFont(const QString &resourceName);

    // Document operations.
    bool QuerySaveChanges();
    void finishOpen(const QString &path);
    void writeDocument(const QString &path);
    void saveDocument(const QString &path, std::function<void()> saved);
    void finishSaving();
    void savingEnded(const QString &failure);
    QString askSaveFileName(const QString &initialName);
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
    void recordRecentFile(const QString &path);
    void BuildRecentFilesMenu();
    void RecentFileItemClick(QAction *item);
    // Shortens a menu caption until it fits limit pixels in the window's font.
    void ShortenCaption(QChar separator, int limit, QString &caption) const;

    // The link menu, the character palette and the web commands (linkcommands.cpp). The
    // palette draws and measures its items itself (TCharsetPalette::paintItem, itemRect).
    void ScanHyperlinks();
    void BuildHyperlinkMenu();
    void ForgetHyperlinks();
    void HyperlinkItemClick(QAction *item);
    void openAddress(const QUrl &url, const QString &shown);
    void pmiCharsetClick(uchar code);
    void mmiVisitHPClick();
    void mmiOnTheWebClick();
    void mmiVisitSponsorClick();

    // The find bar and the document's encoding in the status bar (findcommands.cpp).
    void setUpFindBar();
    void setUpEncodingNote();
    void showEncoding();
    // View > Encoding (encodingcommands.cpp).
    void setUpEncodingMenu();
    void showEncodingChoice();
    void mmiEncodingClick(TEncodingChoice choice);

    std::unique_ptr<Ui::TKelvane> ui;
    TDocument *FDocument = nullptr; // shown and edited by meNFOFile
    TKelvaneFolders FFolders;
    quint8 FRecentCount = 0; // entries in FRecentFiles, 0 to 10
    TRecentFiles FRecentFiles; // the documents recently left, most recent first
    QList<QAction *> FRecentItems; // the items of mmiRecentFiles, one per entry, in order
    TStyleStore FStyleStore; // the style file of the program folder
    const QList<TColorStyle> &FStyles = FStyleStore.styles(); // one per item of cbColorScheme
    QString FFileName;
    bool FModified = false;
    // While a big document is written in the background: what follows once it is written,
    // and where a caller that waits for it takes its failure (else the error box shows it).
    std::function<void()> FAfterSaving;
    QString *FSaveFailure = nullptr;
    QString FFontFile;
    QString FInstanceFile;
    bool FCounted = false; // this instance raised the instance count, so its close lowers it
    TCharsetPalette *pmCharset = nullptr; // dropped by tbtCharset: the character palette
    QMenu *pmHyperLinks = nullptr; // dropped by tbtHyperLinks: the web addresses of the text
    quint8 FLinkCount = 0;
    QList<QByteArray> FLinks;
    QList<QAction *> FLinkItems; // the items of pmHyperLinks, one per link, in the same order
    QFileDialog *odNFOFile = nullptr;
    QFileDialog *sdNFOFile = nullptr;
    TNFOAbout *FAbout = nullptr;
    TColorEditor *FColorEditor = nullptr;
    TFindBar *FFindBar = nullptr; // under the text area, shown by Ctrl+F
    TLoadProgress *FLoadProgress = nullptr; // a long load's progress; Escape stops it
    std::optional<TEncodingChoice> FEncodingChoice;
    QMenu *mmiEncoding = nullptr; // View > Encoding
    QLabel *lbEncoding = nullptr; // "UTF-8" in the status bar; made when first needed
    TStatusHints *FHints = nullptr; // the status bar's hints, and what commands say there
};
