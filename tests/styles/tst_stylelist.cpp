// SPDX-License-Identifier: GPL-3.0-or-later
// The style lists as the user meets them: the style file in the main list and the editor's,
// each item drawn in its style's own colors between its frames (checked pixel by pixel), the
// chosen style on the text area, invert, the starter styles of a first start and the backup
// that the last running instance removes.
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/gui/dialogseams.h"
#include "stylefiles.h"
#include "styles/gui/mColorEditor.h"
#include "styles/gui/stylelist.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TColorStyle)

namespace {

const QString StyleFile = QStringLiteral("kelvanecolors.ini");
const QString BackupFile = QStringLiteral("kelvanecolors.ini.bak");
const QColor Silver(192, 192, 192);

// Which list draws.
enum class TList { Main, Editor };
// What the program folder holds before the window starts.
enum class TFolder { Fresh, SettingsOnly, Missing };

// An item of 221 x 16 pixels holds its 24 characters of 8 x 12 centred: 14 pixels in from the
// left, 2 down from the top.
constexpr int ItemWidth = 221;
constexpr int TextLeft = (ItemWidth - 24 * 8) / 2;
constexpr int TextTop = (TStyleListDelegate::ItemHeight - 12) / 2;

// What the list's delegate draws for one item, the way the opened list asks it.
QImage drawnItem(QComboBox *list, int row, bool selected)
{
    QImage image(ItemWidth, TStyleListDelegate::ItemHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(list->view());
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
    return image;
}

// Character n of an item's text.
QImage cell(const QImage &item, int n)
{
    return item.copy(TextLeft + 8 * n, TextTop, 8, 12);
}

int pixelsOf(const QImage &image, const QColor &color, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == color.rgb();
    }
    return count;
}

// The closed list's field, where it shows the selected item.
QRect fieldOf(QComboBox *list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = false;
    option.frame = true;
    return list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                         list);
}

QStringList itemTexts(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The user picks the item with the keyboard, from the one above it.
void pick(QComboBox *list, int index)
{
    list->setCurrentIndex(index - 1);
    QTest::keyClick(list, Qt::Key_Down);
}

} // namespace

Q_DECLARE_METATYPE(TList)
Q_DECLARE_METATYPE(TFolder)

class TestStyleList : public QObject, public TWindowFixture
{
    Q_OBJECT

    void startWindow(const QByteArray &styleFile)
    {
        makeFolders();
        TScratch::writeFile(FProgram + StyleFile, styleFile);
        // No style chosen in an earlier run: the window starts with the list loaded only.
        TScratch::writeFile(FProgram + QStringLiteral("kelvane.ini"),
                            "[Options]\r\nLastStyle=-1\r\n");
        FWindow = makeWindow();
        FWindow->show();
    }

    QComboBox *mainList()
    {
        return FWindow->findChild<QComboBox *>(QStringLiteral("cbColorScheme"));
    }
    QCheckBox *invert() { return FWindow->findChild<QCheckBox *>(QStringLiteral("chkInvert")); }
    TColorEditor *editor() { return FWindow->colorEditor(); }
    QComboBox *editorList()
    {
        return editor()->findChild<QComboBox *>(QStringLiteral("cbColorScheme"));
    }

    // The colors the text area shows, as it draws them: text color, then background.
    std::pair<QColor, QColor> textAreaColors()
    {
        TTextArea *area = FWindow->textArea();
        const QImage shown = area->viewport()->grab().toImage();
        const QColor background = shown.pixelColor(shown.width() - 2, shown.height() - 2);
        if (background != area->backgroundColor())
            qWarning("the text area does not show its background color");
        return {area->textColor(), background};
    }

private slots:
    void cleanup()
    {
        TDialogSeams::clear();
        closeWindow();
    }

    void bothListsLoadTheStyleFile()
    {
        startWindow(TStyleFiles::Mixed);
        QStringList names;
        for (const TColorStyle &style : TStyleFiles::MixedStyles)
            names << QString::fromLatin1(style.Name);
        QCOMPARE(FWindow->styles(), TStyleFiles::MixedStyles);
        QCOMPARE(itemTexts(mainList()), names);
        // Loaded, not chosen: nothing is selected and the text area keeps its colors.
        QCOMPARE(mainList()->currentIndex(), -1);
        QCOMPARE(textAreaColors(), std::pair(Silver, QColor(Qt::black)));
        QCOMPARE(mainList()->view()->sizeHintForRow(0), TStyleListDelegate::ItemHeight);

        editor()->show();
        QCOMPARE(itemTexts(editorList()), names);
        QCOMPARE(editorList()->currentIndex(), -1);
        QCOMPARE(editorList()->view()->sizeHintForRow(0), TStyleListDelegate::ItemHeight);
    }

    void itemDrawing_data()
    {
        QTest::addColumn<TList>("list");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("inverted"); // chkInvert
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper");

        QTest::newRow("main, yellow on navy")
            << TList::Main << 0 << false << TStyleFiles::Yellow << TStyleFiles::Navy;
        QTest::newRow("main, inverted")
            << TList::Main << 0 << true << TStyleFiles::Navy << TStyleFiles::Yellow;
        QTest::newRow("main, silver without FG")
            << TList::Main << 3 << false << Silver << QColor(128, 128, 128);
        QTest::newRow("main, black without BG")
            << TList::Main << 4 << false << QColor(0, 0, 255) << QColor(Qt::black);
        QTest::newRow("main, red from hex")
            << TList::Main << 5 << false << QColor(255, 0, 0) << QColor(64, 64, 64);
        QTest::newRow("main, cut name")
            << TList::Main << 2 << false << QColor(Qt::white) << QColor(1, 0, 0);
        QTest::newRow("editor, never inverted")
            << TList::Editor << 0 << true << TStyleFiles::Yellow << TStyleFiles::Navy;
        QTest::newRow("editor") << TList::Editor << 6 << false << QColor(128, 0, 0)
                                << QColor(0, 128, 0);
    }

    // Every pixel of an item is its style's ink or paper: the paper fills the item, the
    // text lies centred on it with each frame's full block whole, and the selected item
    // differs only by its mirrored frames.
    void itemDrawing()
    {
        QFETCH(TList, list);
        QFETCH(int, row);
        QFETCH(bool, inverted);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);

        startWindow(TStyleFiles::Mixed);
        invert()->setChecked(inverted);
        editor()->show();
        QComboBox *drawn = list == TList::Main ? mainList() : editorList();
        const QImage plain = drawnItem(drawn, row, false);
        const QImage selected = drawnItem(drawn, row, true);

        const QRect item = plain.rect();
        const QRect text(TextLeft, TextTop, 24 * 8, 12);
        for (const QImage &image : {plain, selected}) {
            QCOMPARE(pixelsOf(image, ink, item) + pixelsOf(image, paper, item),
                     item.width() * item.height());
            QCOMPARE(pixelsOf(image, paper, item) - pixelsOf(image, paper, text),
                     item.width() * item.height() - text.width() * text.height());
            QVERIFY(pixelsOf(image, ink, text) > 8 * 12 * 2);
        }
        // The full blocks: fourth and fourth from last when not selected, first and last
        // when selected.
        const QRect whole(0, 0, 8, 12);
        for (const int n : {3, 20})
            QCOMPARE(pixelsOf(cell(plain, n), ink, whole), 8 * 12);
        for (const int n : {0, 23})
            QCOMPARE(pixelsOf(cell(selected, n), ink, whole), 8 * 12);

        // The frames are mirrored in the selected item; the name between them is the same.
        QVERIFY(cell(plain, 0) != cell(plain, 3));
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(cell(selected, n), cell(plain, 3 - n));
            QCOMPARE(cell(selected, 20 + n), cell(plain, 23 - n));
        }
        for (int n = 4; n < 20; ++n)
            QCOMPARE(cell(selected, n), cell(plain, n));
    }

    void choosingAStyleColorsTheTextArea_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("first style") << 0 << TStyleFiles::Yellow << TStyleFiles::Navy;
        QTest::newRow("style without FG") << 3 << Silver << QColor(128, 128, 128);
        QTest::newRow("last style") << 6 << QColor(128, 0, 0) << QColor(0, 128, 0);
    }

    void choosingAStyleColorsTheTextArea()
    {
        QFETCH(int, row);
        QFETCH(QColor, text);
        QFETCH(QColor, background);

        startWindow(TStyleFiles::Mixed);
        FWindow->LoadStyles();
        QCOMPARE(textAreaColors(), std::pair(Silver, QColor(Qt::black)));
        pick(mainList(), row);
        QCOMPARE(mainList()->currentIndex(), row);
        QCOMPARE(textAreaColors(), std::pair(text, background));
        // A reload keeps the position and applies it again.
        FWindow->textArea()->setTextColor(Qt::red);
        FWindow->LoadStyles();
        QCOMPARE(mainList()->currentIndex(), row);
        QCOMPARE(textAreaColors(), std::pair(text, background));
    }

    void invertSwapsColors_data()
    {
        QTest::addColumn<QByteArray>("styleFile");
        QTest::addColumn<int>("row"); // -1: nothing chosen
        QTest::newRow("yellow on navy") << TStyleFiles::Mixed << 0;
        QTest::newRow("nothing chosen") << TStyleFiles::Mixed << -1;
        QTest::newRow("no styles") << QByteArray() << -1;
    }

    // The text area and the closed list swap their two colors; unchecking gives back exactly
    // the colors from before.
    void invertSwapsColors()
    {
        QFETCH(QByteArray, styleFile);
        QFETCH(int, row);

        startWindow(styleFile);
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        if (row >= 0)
            pick(mainList(), row);
        const std::pair<QColor, QColor> before = textAreaColors();
        const QRect field = fieldOf(mainList());
        const QImage closed = mainList()->grab().toImage();

        QTest::mouseClick(invert(), Qt::LeftButton);
        QVERIFY(invert()->isChecked());
        const std::pair<QColor, QColor> inverted = textAreaColors();
        const QImage closedInverted = mainList()->grab().toImage();
        if (row < 0) {
            QCOMPARE(inverted, before);
        } else {
            QCOMPARE(inverted, std::pair(before.second, before.first));
            // The closed field shows the item on its text color now.
            const auto [ink, paper] = before;
            QVERIFY(pixelsOf(closed, paper, field) > pixelsOf(closed, ink, field));
            QVERIFY(pixelsOf(closedInverted, ink, field) > pixelsOf(closedInverted, paper, field));
            QVERIFY(pixelsOf(closedInverted, paper, field) > 0);
        }

        QTest::mouseClick(invert(), Qt::LeftButton);
        QVERIFY(!invert()->isChecked());
        QCOMPARE(textAreaColors(), before);
        QCOMPARE(mainList()->grab().toImage(), closed);
    }

    void startUp_data()
    {
        QTest::addColumn<TFolder>("folder");
        QTest::addColumn<bool>("starterStyles");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("first start") << TFolder::Fresh << true << false;
        QTest::newRow("settings but no style file") << TFolder::SettingsOnly << false << false;
        QTest::newRow("program folder missing") << TFolder::Missing << true << true;
    }

    // A program folder that has never seen the program gets the starter styles, loaded and
    // not chosen; one that has keeps what it has. Starter styles that cannot be written are
    // reported, and the program starts all the same, with the starter styles held in memory.
    void startUp()
    {
        QFETCH(TFolder, folder);
        QFETCH(bool, starterStyles);
        QFETCH(bool, errorShown);

        makeFolders();
        if (folder == TFolder::SettingsOnly)
            TScratch::writeFile(FProgram + QStringLiteral("kelvane.ini"), "[Options]\r\n");
        if (folder == TFolder::Missing) {
            QVERIFY(QDir(FProgram).removeRecursively());
            TDialogSeams::queueAnswer(QMessageBox::Ok);
        }
        FWindow = makeWindow();

        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), errorShown ? 1 : 0);
        if (errorShown)
            QVERIFY2(shown.front().text.contains(FProgram + StyleFile),
                     qPrintable(shown.front().text));
        QCOMPARE(QFile::exists(FProgram + StyleFile), starterStyles && !errorShown);
        QCOMPARE(FWindow->styles().size() > 0, starterStyles);
        QCOMPARE(mainList()->count(), FWindow->styles().size());
        // The settings' first style is chosen when there is one: the starter file's first
        // style, silver on black, as laid out.
        QCOMPARE(mainList()->currentIndex(), starterStyles ? 0 : -1);
        QCOMPARE(FWindow->textArea()->textColor(), Silver);
        QCOMPARE(FWindow->textArea()->backgroundColor(), QColor(Qt::black));
        QVERIFY(!FWindow->hasStyleBackup());
    }

    void lastInstanceDeletesTheBackup_data()
    {
        QTest::addColumn<bool>("otherInstance");
        QTest::newRow("last instance") << false;
        QTest::newRow("another instance runs") << true;
    }

    void lastInstanceDeletesTheBackup()
    {
        QFETCH(bool, otherInstance);

        makeFolders();
        TScratch::writeFile(FProgram + StyleFile, TStyleFiles::Mixed);
        if (otherInstance)
            TScratch::writeFile(FTemp + QStringLiteral("nfoinst.tmp"),
                                "[InstanceCount]\r\nInstances=1\r\n");
        FWindow = makeWindow();
        FWindow->show();
        TScratch::writeFile(FProgram + BackupFile, "[old]\r\n");
        QVERIFY(FWindow->hasStyleBackup());
        QVERIFY(FWindow->close());
        QCOMPARE(QFile::exists(FProgram + BackupFile), otherInstance);
        QCOMPARE(TScratch::readFile(FProgram + StyleFile), TStyleFiles::Mixed);
    }
};

QTEST_MAIN(TestStyleList)
#include "tst_stylelist.moc"
