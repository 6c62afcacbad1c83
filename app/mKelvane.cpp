// SPDX-License-Identifier: GPL-3.0-or-later
#include "mKelvane.h"

#include "app/kelvanestyle.h"
#include "app/mNFOAbout.h"
#include "app/startuptext.h"
#include "app/statushints.h"
#include "app/textarea/textarea.h"
#include "document/document.h"
#include "app/toolbarimages.h"
#include "font/nfofont.h"
#include "platform/appinfo.h"
#include "platform/errorbox.h"
#include "styles/mColorEditor.h"

#include "ui_kelvane.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <utility>

namespace {

const QString kReady = QStringLiteral("Ready.");
const QString kNfoFontResource = QStringLiteral("NFOFONT");

} // namespace

TKelvane::TKelvane(const TKelvaneFolders &folders, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TKelvane>()), FFolders(folders)
{
    // The display face is registered (from the program's own copy) before any font is
    // loaded: a registration empties Qt's font cache, and every font loaded before it would
    // be loaded again. FormCreate extracts and counts the font file as before; registering
    // again there changes nothing.
    registerNfoFont(QString(), kNfoFontResource);
    // Set before the widgets are made, which then take it as they are made instead of each
    // being told of a change.
    setFont(msSansSerifFont());
    ui->setupUi(this);
    // Made after the widgets, so that it goes after the text area when the window goes.
    FDocument = new TDocument(this);
    ui->meNFOFile->setDocument(FDocument);
    setUpWindow();
    FDocument->setText(startupText());
    connectHandlers();
    FormCreate();
    FAbout = new TNFOAbout(this);
    FColorEditor = new TColorEditor(this);
}

TKelvane::~TKelvane() = default;

TTextArea *TKelvane::textArea() const
{
    return ui->meNFOFile;
}

void TKelvane::setUpWindow()
{
    setWindowIcon(kelvaneIcon());
    applyFlatTooltips();

    // The display face, registered by now, comes before the Terminal face of the window's
    // design, so that no font is loaded only to be replaced when the form is created.
    QFont textFont;
    textFont.setFamilies({nfoFontFaceName(), QStringLiteral("Terminal")});
    textFont.setPixelSize(12);
    ui->meNFOFile->setFont(textFont);
    ui->meNFOFile->setTextColor(QColor(192, 192, 192));
    ui->meNFOFile->setBackgroundColor(Qt::black);

    // The desktop's substitute for the dialog font may be wider than the one the style bar
    // was laid out for: let the caption of chkInvert use the rest of the panel then.
    const int invertRoom = ui->paColorScheme->width() - ui->chkInvert->x();
    if (ui->chkInvert->sizeHint().width() > ui->chkInvert->width())
        ui->chkInvert->resize(qMin(ui->chkInvert->sizeHint().width(), invertRoom),
                              ui->chkInvert->height());

    ui->sbarMain->setFont(msSansSerifFont());
    ui->sbarMain->showMessage(kReady);
    new TStatusHints(this, ui->sbarMain);

    setUpImages();
    setUpToolBar();
    setUpMenus();
}

void TKelvane::setUpImages()
{
    const std::initializer_list<std::pair<QAction *, int>> images = {
        {ui->actionNew, tiBlankPage},         {ui->actionOpen, tiOpenFolder},
        {ui->actionSave, tiFloppyDisk},       {ui->actionSaveAs, tiFloppyDiskPlus},
        {ui->tbtToggleReadOnly, tiReadOnly},
        {ui->tbtCharset, tiCharacterSet},  {ui->mmiClose, tiExit},
        {ui->tbtHyperLinks, tiGlobe},      {ui->mmiVisitHP, tiGlobe},
        {ui->mmiOnTheWeb, tiGlobe},        {ui->mmiVisitSponsor, tiGlobe},
        {ui->mmiAbout, tiInformation},
    };
    for (const auto &[action, image] : images)
        action->setIcon(ilToolbar(image));
    ui->mmiRecentFiles->setIcon(ilToolbar(tiOpenFolder));
    ui->sbtEditStyles->setIcon(editStylesGlyph());
}

// The tool buttons of the shared commands take the names the tool bar gives them; the others
// are named as their actions.
QString TKelvane::toolButtonName(const QAction *action) const
{
    if (action == ui->actionNew)
        return QStringLiteral("tbtNew");
    if (action == ui->actionOpen)
        return QStringLiteral("tbtOpen");
    if (action == ui->actionSave)
        return QStringLiteral("tbtSave");
    if (action == ui->actionSaveAs)
        return QStringLiteral("tbtSaveAs");
    return action->objectName();
}

// The tool buttons take the names of their entries so that they can be found; separators
// get theirs in order, the hint "|Ready." and a width of 8 pixels along the bar.
void TKelvane::setUpToolBar()
{
    QList<QWidget *> separators;
    for (QAction *action : ui->tbarMain->actions()) {
        QWidget *widget = ui->tbarMain->widgetForAction(action);
        if (action->isSeparator()) {
            const QString name = QStringLiteral("tbtSpace%1").arg(separators.size());
            action->setObjectName(name);
            action->setStatusTip(kReady);
            widget->setObjectName(name);
            widget->setStatusTip(kReady);
            separators << widget;
        } else {
            widget->setObjectName(toolButtonName(action));
        }
    }
    const auto sizeSeparators = [separators](Qt::Orientation orientation) {
        for (QWidget *separator : separators) {
            separator->setMinimumSize(0, 0);
            separator->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (orientation == Qt::Horizontal)
                separator->setFixedWidth(8);
            else
                separator->setFixedHeight(8);
        }
    };
    sizeSeparators(ui->tbarMain->orientation());
    connect(ui->tbarMain, &QToolBar::orientationChanged, this, sizeSeparators);

    // The two menu buttons only drop their menus; later they fill with the character
    // palette and the links of the document.
    pmCharset = new QMenu(this);
    pmCharset->setObjectName(QStringLiteral("pmCharset"));
    pmHyperLinks = new QMenu(this);
    pmHyperLinks->setObjectName(QStringLiteral("pmHyperLinks"));
    for (const auto &[action, menu] :
         {std::pair {ui->tbtCharset, pmCharset}, std::pair {ui->tbtHyperLinks, pmHyperLinks}}) {
        menu->setSeparatorsCollapsible(false);
        auto *button = qobject_cast<QToolButton *>(ui->tbarMain->widgetForAction(action));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
    }
}

// Menu separators keep their names and the hint "|Ready."; Qt must not drop or merge them.
void TKelvane::setUpMenus()
{
    const std::initializer_list<std::pair<QMenu *, QStringList>> separatorNames = {
        {ui->mmiFile, {QStringLiteral("N1"), QStringLiteral("miSeparator1")}},
        {ui->mmiHelp, {QStringLiteral("N3")}},
        {ui->Help1, {}},
    };
    for (const auto &[menu, names] : separatorNames) {
        menu->setSeparatorsCollapsible(false);
        qsizetype next = 0;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() || next >= names.size())
                continue;
            action->setObjectName(names.at(next++));
            action->setStatusTip(kReady);
        }
    }
}

// A slot that runs the handler under the error guard, so that nothing it throws reaches Qt.
std::function<void()> TKelvane::guardedHandler(void (TKelvane::*handler)())
{
    return [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); };
}

void TKelvane::connectHandlers()
{
    connect(ui->actionNew, &QAction::triggered, this, guardedHandler(&TKelvane::mmiNewClick));
    connect(ui->actionOpen, &QAction::triggered, this,
            guardedHandler(&TKelvane::actionOpenExecute));
    connect(ui->actionSave, &QAction::triggered, this, guardedHandler(&TKelvane::tbtSaveClick));
    connect(ui->actionSaveAs, &QAction::triggered, this,
            guardedHandler(&TKelvane::tbtSaveAsClick));
    connect(ui->tbtToggleReadOnly, &QAction::triggered, this,
            guardedHandler(&TKelvane::tbtToggleReadOnlyClick));
    connect(ui->mmiClose, &QAction::triggered, this, guardedHandler(&TKelvane::mmiCloseClick));
    connect(ui->mmiAbout, &QAction::triggered, this, guardedHandler(&TKelvane::mmiAboutClick));
    connect(ui->sbtEditStyles, &QToolButton::clicked, this,
            guardedHandler(&TKelvane::sbtEditStylesClick));
    connect(ui->chkInvert, &QCheckBox::clicked, this, guardedHandler(&TKelvane::chkbInvertClick));
    // The document's changes are the text area's change event.
    connect(FDocument, &TDocument::changed, this, &TKelvane::meNFOFileChange);
    connect(FDocument, &TDocument::loadFinished, this,
            [this](const QString &path) { guarded(this, [&] { finishOpen(path); }); });
    connect(FDocument, &TDocument::loadFailed, this,
            [this](const QString &, const QString &message) { showErrorBox(this, message); });
}

void TKelvane::FormCreate()
{
    LoadStyles();
    LoadSettings();
    FFileName.clear();
    // Without a private temporary folder (the start has said why) nothing is installed there;
    // the face registered from the program's own copy serves all the same.
    if (!FFolders.tempFolder.isEmpty()) {
        FFontFile = FFolders.tempFolder + QStringLiteral("nfofont.tmp");
        FInstanceFile = FFolders.tempFolder + QStringLiteral("nfoinst.tmp");
        guarded(this, [this] { InstallNfoFont(kNfoFontResource); });
    }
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
    FDocument->finishLoading();
    canClose = QuerySaveChanges();
}

void TKelvane::FormClose()
{
    // Each step runs even when an earlier one failed, so the instance count stays balanced.
    hide();
    guarded(nullptr, [this] { AddRecentFile(FFileName); });
    guarded(nullptr, [this] { SaveSettings(); });
    if (FCounted) {
        guarded(nullptr, [this] {
            QString failure;
            if (releaseNfoFont(FFontFile, FInstanceFile, failure)) {
                // Last instance: the style backup goes too, also when the font's files did not.
                QFile::remove(FFolders.programFolder + QStringLiteral("kelvanecolors.ini.bak"));
            }
            if (!failure.isEmpty())
                throw TFileError(failure);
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
    FColorEditor->exec();
}

void TKelvane::chkbInvertClick()
{
    // Not built yet: inverting the styles of the list comes with the style list drawing.
}

void TKelvane::mmiAboutClick()
{
    FAbout->exec();
}

void TKelvane::mmiCloseClick()
{
    close();
}

void TKelvane::LoadStyles()
{
    // Not built yet: read the style file into FStyles and fill cbColorScheme, nothing selected.
}

void TKelvane::LoadSettings()
{
    // Not built yet: window size and maximized state, the selected style and invert, the
    // read-only state and the recent files from kelvane.ini.
}

void TKelvane::SaveSettings()
{
    // Not built yet: the "Options" section of kelvane.ini (LastStyle, Invert, ReadOnly,
    // Maximized, then Width and Height when not maximized).
}

void TKelvane::AddRecentFile(const QString &)
{
    // Not built yet: the recent files list records the document being left.
}

void TKelvane::ScanHyperlinks()
{
    // Not built yet: the link menu collects the web addresses of the new text.
}
