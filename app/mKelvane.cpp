// SPDX-License-Identifier: GPL-3.0-or-later
#include "mKelvane.h"

#include "app/documentfile.h"
#include "app/encodingcommands.h"
#include "app/encodingnote.h"
#include "app/findcommands.h"
#include "app/linkmenu.h"
#include "app/linkopener.h"
#include "app/mNFOAbout.h"
#include "app/palette/charsetpalette.h"
#include "app/palettecommands.h"
#include "app/recentmenu.h"
#include "app/startuptext.h"
#include "app/statushints.h"
#include "app/textarea/refusednote.h"
#include "app/textarea/textarea.h"
#include "app/viewcommands.h"
#include "displayfont/nfofont.h"
#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/gui/errorbox.h"
#include "styles/gui/mColorEditor.h"
#include "styles/gui/stylelist.h"
#include "widgets/kelvanestyle.h"
#include "widgets/toolbarimages.h"

#include "ui_kelvane.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <utility>

namespace {

const QString kReady = QStringLiteral("Ready.");
const QString kNfoFontResource = QStringLiteral("NFOFONT");

} // namespace

TKelvane::TKelvane(const TKelvaneFolders &folders, QWidget *parent,
                   const std::function<void()> &beforeFirstFont)
    : QMainWindow(parent), ui(std::make_unique<Ui::TKelvane>()), FFolders(folders),
      FStyleStore(folders.programFolder), FFont(folders.tempFolder), FDialogs(this, *this)
{
    // Set before the widgets are made, which then take it as they are made instead of each
    // being told of a change.
    setFont(msSansSerifFont());
    // The widgets of the design are made without loading a font (the status bar, which
    // measures its font as it is made, comes below): the start prepares the fonts meanwhile
    // (prepareFonts()) and waits for them only now.
    ui->setupUi(this);
    if (beforeFirstFont)
        beforeFirstFont();
    // The display face is registered (from the program's own copy) before any font is
    // loaded: a registration empties Qt's font cache, and every font loaded before it would
    // be loaded again. FormCreate extracts and counts the font file as before; registering
    // again (there, or here after prepareFonts()) changes nothing.
    registerNfoFont(QString(), kNfoFontResource);
    setUpStatusBar();
    setUpTextArea();
    // Made after the widgets, so that the document goes after the text area when the window
    // goes.
    FFile = new TDocumentFile(this, ui->meNFOFile, sbarMain);
    setUpWindow();
    document()->setText(startupText());
    connectHandlers();
    new TFindCommands(this, ui->paMiddle, ui->meNFOFile);
    setUpExport();
    FView = new TViewCommands(*this, *ui, *FHints, *FPalette->palette());
    new TEncodingNote(document(), FView);
    FormCreate();
}

TKelvane::~TKelvane() = default;

void TKelvane::prepareFonts()
{
    registerNfoFont(QString(), kNfoFontResource);
    // The family is not on most systems: the first font of it asks Fontconfig for the
    // substitutes, which Qt keeps for every thread.
    QFontInfo(msSansSerifFont()).family();
}

TTextArea *TKelvane::textArea() const
{
    return ui->meNFOFile;
}

TNFOAbout *TKelvane::aboutDialog()
{
    return FDialogs.about();
}

TColorEditor *TKelvane::colorEditor()
{
    return FDialogs.colorEditor();
}

TDocument *TKelvane::document() const
{
    return FFile->document();
}

const QString &TKelvane::fileName() const
{
    return FFile->fileName();
}

bool TKelvane::isModified() const
{
    return FFile->isModified();
}

const QList<QByteArray> &TKelvane::hyperlinks() const
{
    return FLinkMenu->links();
}

// The status bar, the last of the window's parts in the design's order.
void TKelvane::setUpStatusBar()
{
    sbarMain = new QStatusBar(this);
    sbarMain->setObjectName(QStringLiteral("sbarMain"));
    sbarMain->setMinimumSize(0, 19);
    sbarMain->setMaximumSize(QWIDGETSIZE_MAX, 19);
    setStatusBar(sbarMain);
}

// The text area takes the display face, registered by now, before anything asks for its
// cells: the face is the only font it ever measures.
void TKelvane::setUpTextArea()
{
    QFont textFont;
    textFont.setFamily(nfoFontFaceName());
    textFont.setPixelSize(12);
    ui->meNFOFile->setFont(textFont);
    ui->meNFOFile->setTextColor(QColor(192, 192, 192));
    ui->meNFOFile->setBackgroundColor(Qt::black);
}

void TKelvane::setUpWindow()
{
    setWindowIcon(kelvaneIcon());
    applyFlatTooltips();

    // The desktop's substitute for the dialog font may be wider than the one the style bar
    // was laid out for: let the caption of chkInvert use the rest of the panel then.
    const int invertRoom = ui->paColorScheme->width() - ui->chkInvert->x();
    if (ui->chkInvert->sizeHint().width() > ui->chkInvert->width())
        ui->chkInvert->resize(qMin(ui->chkInvert->sizeHint().width(), invertRoom),
                              ui->chkInvert->height());

    sbarMain->setFont(msSansSerifFont());
    sbarMain->showMessage(kReady);
    FHints = new TStatusHints(this, sbarMain);
    FRecentMenu = new TRecentMenu(settingsFile(), ui->mmiRecentFiles, this);

    setUpImages();
    setUpToolBar();
    setUpMenus();
}

void TKelvane::setUpImages()
{
    const std::initializer_list<std::pair<QAction *, int>> images = {
        {ui->actionNew, tiBlankPage},
        {ui->actionOpen, tiOpenFolder},
        {ui->actionSave, tiFloppyDisk},
        {ui->actionSaveAs, tiFloppyDiskPlus},
        {ui->tbtToggleReadOnly, tiReadOnly},
        {ui->tbtCharset, tiCharacterSet},
        {ui->mmiClose, tiExit},
        {ui->tbtHyperLinks, tiGlobe},
        {ui->mmiVisitHP, tiGlobe},
        {ui->mmiOnTheWeb, tiGlobe},
        {ui->mmiVisitSponsor, tiGlobe},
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

    // The two menu buttons only drop their popups: the character palette, and the links of
    // the document, which opening a document fills.
    const auto buttonOf = [this](QAction *action) {
        return qobject_cast<QToolButton *>(ui->tbarMain->widgetForAction(action));
    };
    FPalette = new TPaletteCommands(this, buttonOf(ui->tbtCharset), sbarMain, ui->meNFOFile,
                                    ui->tbtToggleReadOnly);
    FLinkMenu = new TLinkMenu(this, ui->tbtHyperLinks, buttonOf(ui->tbtHyperLinks), FHints);
}

// Menu separators keep their names and the hint "|Ready."; Qt must not drop or merge them.
void TKelvane::setUpMenus()
{
    const std::initializer_list<std::pair<QMenu *, QStringList>> separatorNames = {
        {ui->mmiFile, {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("miSeparator1")}},
        {ui->mmiView, {}},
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
    FEncoding = new TEncodingCommands(
        ui->mmiView, *FFile, [this] { return leaveDocument(); },
        [this](const QString &path) { OpenDocument(path); });
}

void TKelvane::connectHandlers()
{
    connect(ui->actionNew, &QAction::triggered, this, guardedSlot(this, &TKelvane::mmiNewClick));
    connect(ui->actionOpen, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::actionOpenExecute));
    connect(ui->actionSave, &QAction::triggered, this, guardedSlot(this, &TKelvane::tbtSaveClick));
    connect(ui->actionSaveAs, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::tbtSaveAsClick));
    connect(ui->tbtToggleReadOnly, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::tbtToggleReadOnlyClick));
    connect(ui->mmiClose, &QAction::triggered, this, guardedSlot(this, &TKelvane::mmiCloseClick));
    connect(ui->mmiAbout, &QAction::triggered, this, guardedSlot(this, &TKelvane::mmiAboutClick));
    connect(ui->mmiProperties, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::mmiPropertiesClick));
    connect(ui->mmiVisitHP, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::mmiVisitHPClick));
    connect(ui->mmiOnTheWeb, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::mmiOnTheWebClick));
    connect(ui->mmiVisitSponsor, &QAction::triggered, this,
            guardedSlot(this, &TKelvane::mmiVisitSponsorClick));
    connect(FPalette->palette(), &TCharsetPalette::characterChosen, this,
            [this](uchar code) { guarded(this, [&] { pmiCharsetClick(code); }); });
    connect(FLinkMenu, &TLinkMenu::itemClicked, this,
            [this](QAction *item) { guarded(this, [&] { HyperlinkItemClick(item); }); });
    connect(FRecentMenu, &TRecentMenu::itemClicked, this,
            [this](QAction *item) { guarded(this, [&] { RecentFileItemClick(item); }); });
    connect(FEncoding, &TEncodingCommands::itemClicked, this,
            [this](TEncodingChoice choice) { guarded(this, [&] { mmiEncodingClick(choice); }); });
    connect(ui->sbtEditStyles, &QToolButton::clicked, this,
            guardedSlot(this, &TKelvane::sbtEditStylesClick));
    // A change of the check state made by code counts as a click, as one made by the user.
    connect(ui->chkInvert, &QCheckBox::toggled, this,
            guardedSlot(this, &TKelvane::chkbInvertClick));
    // Only the user's choice: a selection made by code applies nothing of itself.
    connect(ui->cbColorScheme, &QComboBox::activated, this,
            guardedSlot(this, &TKelvane::cbColorSchemeChange));
    ui->cbColorScheme->setDrawItem(
        [this](QPainter &canvas, int index, const QRect &rect, bool selected) {
            cbColorSchemeDrawItem(canvas, index, rect, selected);
        });
    // The document's changes are the text area's change event.
    connect(document(), &TDocument::changed, this, &TKelvane::meNFOFileChange);
    connect(ui->meNFOFile, &TTextArea::charactersRefused, this,
            &TKelvane::meNFOFileCharactersRefused);
    connect(ui->meNFOFile, &TTextArea::readOnlyRefused, this, &TKelvane::meNFOFileReadOnlyRefused);
    connect(document(), &TDocument::loadFinished, this,
            [this](const QString &path) { guarded(this, [&] { finishOpen(path); }); });
    connect(document(), &TDocument::loadFailed, this,
            [this](const QString &, const QString &message) { showErrorBox(this, message); });
}

void TKelvane::FormCreate()
{
    // A program folder that has never seen the program starts with a few styles to choose
    // from (stylecommands.cpp).
    InstallStarterStyles();
    LoadStyles();
    LoadSettings();
    FFile->setFileName(QString());
    // Without a private temporary folder (the start has said why) nothing is installed there;
    // the face registered from the program's own copy serves all the same.
    if (FFont.hasFolder())
        guarded(this, [this] { InstallNfoFont(kNfoFontResource); });
    setAcceptDrops(true);
    FFile->setModified(false);
}

void TKelvane::InstallNfoFont(const QString &resourceName)
{
    FFont.install(resourceName);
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
    canClose = leaveDocument();
}

void TKelvane::FormClose()
{
    // Each step runs even when an earlier one failed, so the instance count stays balanced.
    hide();
    // The document being left goes to the recent list, then the options are written. The
    // settings file gets one message at most: a write that fails (a write-protected folder, a
    // full disk) names the file and the reason, the writes after it are not tried, and the
    // steps below still run. The message box is the only window left then; once it is
    // answered, the closing goes on and the program ends.
    guarded(nullptr, [this] {
        FRecentMenu->add(fileName());
        SaveSettings();
    });
    if (FFont.isCounted()) {
        guarded(nullptr, [this] {
            QString failure;
            if (FFont.release(failure)) {
                // Last instance: the style backup goes too, also when the font's files did not.
                FStyleStore.deleteBackup();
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
    FFile->setModified(true);
}

// The text area has beeped; the status bar says why, naming the document's table.
void TKelvane::meNFOFileCharactersRefused(qsizetype count)
{
    sbarMain->showMessage(refusedCharactersNote(ui->meNFOFile->table(), count));
}

// A key meant to change the text met the read-only state: the text area has beeped, the
// status bar names the command that makes the text editable, as the window shows it.
void TKelvane::meNFOFileReadOnlyRefused()
{
    const QAction *toggle = ui->tbtToggleReadOnly;
    QString command
        = QLatin1Char('"') + QString(toggle->text()).remove(QLatin1Char('&')) + QLatin1Char('"');
    if (!toggle->shortcut().isEmpty())
        command
            += QStringLiteral(" (%1)").arg(toggle->shortcut().toString(QKeySequence::NativeText));
    FHints->showMessage(
        QStringLiteral("The text is read-only. To change it, press %1 on the tool bar.")
            .arg(command));
}

void TKelvane::sbtEditStylesClick()
{
    colorEditor()->exec();
}

void TKelvane::mmiAboutClick()
{
    aboutDialog()->exec();
}

void TKelvane::mmiCloseClick()
{
    close();
}

void TKelvane::HyperlinkItemClick(QAction *item)
{
    FLinkMenu->visit(item);
}

void TKelvane::pmiCharsetClick(uchar code)
{
    FPalette->put(code);
}

void TKelvane::mmiVisitHPClick()
{
    openWebAddress(QUrl(homePageAddress()), homePageAddress(), *FHints);
}

void TKelvane::mmiOnTheWebClick()
{
    openWebAddress(QUrl(programPageAddress()), programPageAddress(), *FHints);
}

void TKelvane::mmiVisitSponsorClick()
{
    openWebAddress(QUrl(sponsorPageAddress()), sponsorPageAddress(), *FHints);
}
