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
// colors the text area with the styles of styles/. Modal questions go through
// platform/dialogseams.h, errors through the guard of platform/errorbox.h.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QMenu;
class TDocument;
class TTextArea;
class TNFOAbout;
class TColorEditor;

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

class TKelvane : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window, runs its creation steps and then makes its two dialogs, the About
    // dialog and the style editor, which live as long as the window.
    explicit TKelvane(const TKelvaneFolders &folders, QWidget *parent = nullptr);
    ~TKelvane() override;

    // Loads a file as the new document; asks nothing and records nothing.
    void OpenDocument(const QString &path);

    TTextArea *textArea() const;
    TDocument *document() const { return FDocument; }
    const QString &fileName() const { return FFileName; }
    bool isModified() const { return FModified; }
    const TKelvaneFolders &folders() const { return FFolders; }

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
    std::function<void()> guardedHandler(void (TKelvane::*handler)());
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
    QString askSaveFileName(const QString &initialName);
    void WMDropFiles(const QString &path);

    // Command handlers.
    void actionOpenExecute();
    void mmiNewClick();
    void tbtSaveClick();
    void tbtSaveAsClick();
    void tbtToggleReadOnlyClick();
    void meNFOFileChange();
    void sbtEditStylesClick();
    void chkbInvertClick();
    void mmiAboutClick();
    void mmiCloseClick();

    // Steps that later parts of the program fill in.
    void LoadStyles();
    void LoadSettings();
    void SaveSettings();
    void AddRecentFile(const QString &path);
    void ScanHyperlinks();

    std::unique_ptr<Ui::TKelvane> ui;
    TDocument *FDocument = nullptr; // shown and edited by meNFOFile
    TKelvaneFolders FFolders;
    QString FFileName;
    bool FModified = false;
    QString FFontFile;
    QString FInstanceFile;
    bool FCounted = false; // this instance raised the instance count, so its close lowers it
    QMenu *pmCharset = nullptr; // dropped by tbtCharset: the character palette
    QMenu *pmHyperLinks = nullptr; // dropped by tbtHyperLinks: the web addresses of the text
    QFileDialog *odNFOFile = nullptr;
    QFileDialog *sdNFOFile = nullptr;
    TNFOAbout *FAbout = nullptr;
    TColorEditor *FColorEditor = nullptr;
};
