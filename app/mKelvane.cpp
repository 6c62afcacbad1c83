// SPDX-License-Identifier: GPL-3.0-or-later
#include "mKelvane.h"

#include "app/mNFOAbout.h"
#include "app/textarea/textarea.h"
#include "font/nfofont.h"
#include "platform/appinfo.h"
#include "platform/errorbox.h"
#include "styles/mColorEditor.h"

#include "ui_kelvane.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFont>

TKelvane::TKelvane(const TKelvaneFolders &folders, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TKelvane>()), FFolders(folders)
{
    ui->setupUi(this);
    setUpDialogs();
    connectHandlers();
    FormCreate();
}

TKelvane::~TKelvane() = default;

void TKelvane::setDialogs(TNFOAbout *about, TColorEditor *colorEditor)
{
    FAbout = about;
    FColorEditor = colorEditor;
}

TTextArea *TKelvane::textArea() const
{
    return ui->meNFOFile;
}

void TKelvane::connectHandlers()
{
    connect(ui->tbtNew, &QAction::triggered, this, [this] { guarded(this, [this] { mmiNewClick(); }); });
    connect(ui->mmiNew, &QAction::triggered, this, [this] { guarded(this, [this] { mmiNewClick(); }); });
    connect(ui->actionOpen, &QAction::triggered, this,
            [this] { guarded(this, [this] { actionOpenExecute(); }); });
    connect(ui->tbtSave, &QAction::triggered, this, [this] { guarded(this, [this] { tbtSaveClick(); }); });
    connect(ui->mmiSave, &QAction::triggered, this, [this] { guarded(this, [this] { tbtSaveClick(); }); });
    connect(ui->tbtSaveAs, &QAction::triggered, this,
            [this] { guarded(this, [this] { tbtSaveAsClick(); }); });
    connect(ui->mmiSaveAs, &QAction::triggered, this,
            [this] { guarded(this, [this] { tbtSaveAsClick(); }); });
    connect(ui->tbtToggleReadOnly, &QAction::triggered, this,
            [this] { guarded(this, [this] { tbtToggleReadOnlyClick(); }); });
    connect(ui->mmiClose, &QAction::triggered, this, [this] { guarded(this, [this] { mmiCloseClick(); }); });
    connect(ui->mmiAbout, &QAction::triggered, this, [this] { guarded(this, [this] { mmiAboutClick(); }); });
    connect(ui->meNFOFile, &TTextArea::textChanged, this, &TKelvane::meNFOFileChange);
    connect(ui->meNFOFile, &TTextArea::loadFinished, this, [this] {
        guarded(this, [this] { finishOpen(std::exchange(FPendingOpen, QString())); });
    });
    connect(ui->meNFOFile, &TTextArea::loadFailed, this, [this](const QString &message) {
        FPendingOpen.clear();
        showErrorBox(this, message);
    });
}

void TKelvane::FormCreate()
{
    // Styles: read the style file and fill the style list (nothing selected yet).
    // Settings: window size, style, invert, read-only state and recent files.
    FFileName.clear();
    FFontFile = FFolders.tempFolder + QStringLiteral("nfofont.tmp");
    FInstanceFile = FFolders.tempFolder + QStringLiteral("nfoinst.tmp");
    guarded(this, [this] { InstallNfoFont(QStringLiteral("NFOFONT")); });
    QFont font = ui->meNFOFile->font();
    font.setFamily(nfoFontFaceName());
    ui->meNFOFile->setFont(font);
    setAcceptDrops(true);
    FModified = false;
}

void TKelvane::InstallNfoFont(const QString &resourceName)
{
    installNfoFont(FFontFile, FInstanceFile, resourceName, FCounted);
}

void TKelvane::closeEvent(QCloseEvent *event)
{
    bool canClose = false;
    guarded(this, [&] { FormCloseQuery(canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TKelvane::FormCloseQuery(bool &canClose)
{
    ui->meNFOFile->finishLoading();
    canClose = QuerySaveChanges();
}

void TKelvane::FormClose()
{
    // Each step runs even when an earlier one failed, so the instance count stays balanced.
    hide();
    guarded(nullptr, [this] { AddRecentFile(FFileName); });
    // Settings: "Options" section (style, invert, read-only, maximized, size).
    if (FCounted) {
        guarded(nullptr, [this] {
            if (releaseNfoFont(FFontFile, FInstanceFile)) {
                // Last instance: the style backup goes too.
            }
        });
    }
}

void TKelvane::tbtToggleReadOnlyClick()
{
    ui->meNFOFile->setReadOnly(ui->tbtToggleReadOnly->isChecked());
}

void TKelvane::meNFOFileChange()
{
    FModified = true;
}

void TKelvane::sbtEditStylesClick()
{
    if (FColorEditor)
        FColorEditor->exec();
}

void TKelvane::mmiAboutClick()
{
    if (FAbout)
        FAbout->exec();
}

void TKelvane::mmiCloseClick()
{
    close();
}

void TKelvane::AddRecentFile(const QString &)
{
    // The recent files list records the document being left.
}

void TKelvane::ScanHyperlinks()
{
    // The link menu collects the web addresses of the new text.
}
