// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar through the real window: Ctrl+F from the text area, typing, Enter, F3 and their
// Shift forms, the notes, Escape, the match selected and scrolled into view, characters that
// code page 437 lacks, and searches of big documents over many turns of the event loop.
#include "app/find/findbar.h"
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/textencoding.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// "Beta" at 6, "BETA" at 18, "beta" at 38; shades at 43; three double lines at 50.
const QByteArray kText = "alpha Beta gamma\r\nBETA delta\r\nepsilon beta \xB0\xB1 [x] \xCD\xCD\xCD";

// These strings are compared whole with the label's text, so a change of wording in the bar has to
// be repeated here.
const QString kWrappedForward = QStringLiteral("Passed the end; went on from the top.");
const QString kWrappedBackward = QStringLiteral("Passed the top; went on from the end.");
const QString kNotFound = QStringLiteral("Not found.");
const QString kOneRefused
    = QStringLiteral("1 character has no code page 437 form and was left out.");

// One kind of action for run(). Enter and ShiftEnter go to the field, F3 and ShiftF3 to whichever
// widget has the focus, and Next and Previous are mouse clicks on the bar's buttons.
enum class TKey { Type, Enter, ShiftEnter, F3, ShiftF3, Next, Previous };

// One step of a script. The steps that are not Type leave the text empty, as in {TKey::Enter, {}}.
struct TStep
{
    TKey key;
    QString text; // for Type
};
using TScript = QList<TStep>;

TStep type(const QString &text)
{
    return {TKey::Type, text};
}

} // namespace

// QTest::addColumn and QFETCH need these types as metatypes. The macro specialises a Qt template,
// so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(TScript)
Q_DECLARE_METATYPE(TTextEncoding)
Q_DECLARE_METATYPE(TKey)

class TestFindBar : public QObject, public TWindowFixture
{
    Q_OBJECT

    TTextArea *area() { return FWindow->textArea(); }
    // Looked up by object name on each call, because init() makes a new window for every test and
    // every data row.
    TFindBar *bar() { return FWindow->findChild<TFindBar *>(QStringLiteral("paFind")); }
    // Null until the bar has first been opened, as startsHidden() checks, so call
    // openFromTextArea() before using it.
    QLineEdit *field() { return FWindow->findChild<QLineEdit *>(QStringLiteral("edFind")); }
    // The label is used without a null check, so the bar has to be open or have been opened
    // before.
    QString note() { return FWindow->findChild<QLabel *>(QStringLiteral("lbFindNote"))->text(); }

    // Ctrl+F from the text area.
    void openFromTextArea()
    {
        // The focus change may need turns of the event loop, hence the waiting check before the
        // key is sent. The bar itself must be visible as soon as the key press returns.
        area()->setFocus();
        QTRY_VERIFY(area()->hasFocus());
        QTest::keyClick(area(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar()->isVisible());
        QTRY_VERIFY(field()->hasFocus());
    }

    // Typed as one key press each, as a keyboard or an input method gives them.
    static void typeInto(QWidget *widget, const QString &text)
    {
        // The character travels as the event's text with no real key code, so signs that no key
        // stands for, such as ═ or €, can be typed too. The loop goes by UTF-16 unit, so a
        // character outside the basic plane would arrive as two presses.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Plays one step and waits until its search is over, so that the next step starts from a
    // settled selection. The checking macros return from the function they stand in, which is why
    // this helper returns void.
    void run(const TStep &step)
    {
        QWidget *focus = QApplication::focusWidget();
        switch (step.key) {
        case TKey::Type:
            typeInto(field(), step.text);
            break;
        case TKey::Enter:
            QTest::keyClick(field(), Qt::Key_Return);
            break;
        case TKey::ShiftEnter:
            QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
            break;
        case TKey::F3:
            QTest::keyClick(focus, Qt::Key_F3);
            break;
        case TKey::ShiftF3:
            QTest::keyClick(focus, Qt::Key_F3, Qt::ShiftModifier);
            break;
        case TKey::Next:
            // A click must leave the focus in the field: keys() checks that after its last step,
            // for the rows with buttons as well.
            QTest::mouseClick(FWindow->findChild<QToolButton *>(QStringLiteral("btFindNext")),
                              Qt::LeftButton);
            break;
        case TKey::Previous:
            QTest::mouseClick(FWindow->findChild<QToolButton *>(QStringLiteral("btFindPrevious")),
                              Qt::LeftButton);
            break;
        }
        QTRY_VERIFY(!bar()->isSearching());
    }

private slots:
    // Runs before every test function and every data row, so each starts with kText, nothing
    // selected and a bar that has not been opened yet.
    void init()
    {
        makeFolders();
        FWindow = makeWindow();
        FWindow->document()->setText(kText);
        QVERIFY(showActive());
    }

    void cleanup() { closeWindow(); }

    // The bar starts hidden and without its controls, which are made when it first opens.
    void startsHidden()
    {
        QVERIFY(!bar()->isVisible());
        QVERIFY(!FWindow->findChild<QLineEdit *>(QStringLiteral("edFind")));
        openFromTextArea();
        QCOMPARE(field()->accessibleName(), QStringLiteral("Find"));
        for (const char *name : {"btFindPrevious", "btFindNext", "btFindClose"}) {
            auto *button = FWindow->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(!button->accessibleName().isEmpty(), name);
            // The buttons must be reachable by Tab; escapeClosesAndGivesTheFocusBack() relies on
            // that when it tabs from the field to the first of them.
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, name);
        }
    }

    // Positions are byte offsets into kText, and the end is exclusive: "Beta" at 6 gives 6 and 10.
    // An empty note means that the last step left no message.
    void keys_data()
    {
        QTest::addColumn<TScript>("script");
        QTest::addColumn<qsizetype>("start"); // of the selection afterwards
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("field");

        QTest::newRow("typing selects the first match")
            << TScript {type("beta")} << qsizetype(6) << qsizetype(10) << QString() << "beta";
        // Each press has to search again from the start of the match shown, not from behind it.
        // Otherwise "be" would leave the match at 6 and go on to 18.
        QTest::newRow("typing on stays on the match")
            << TScript {type("b"), type("e"), type("t"), type("a"), type(" g")} << qsizetype(6)
            << qsizetype(12) << QString() << "beta g";
        // "beta " first matches at 6, where "gamma" follows. With the "d" added only "BETA d" at
        // 18 fits, so the selection moves on.
        QTest::newRow("typing on moves to a match further on")
            << TScript {type("beta "), type("d")} << qsizetype(18) << qsizetype(24) << QString()
            << "beta d";
        QTest::newRow("Enter") << TScript {type("beta"), {TKey::Enter, {}}} << qsizetype(18)
                               << qsizetype(22) << QString() << "beta";
        QTest::newRow("F3") << TScript {type("beta"), {TKey::F3, {}}, {TKey::F3, {}}}
                            << qsizetype(38) << qsizetype(42) << QString() << "beta";
        // The first match covers 50 and 51, and F3 goes on one cell after its start, at 51. Going
        // on from its end at 52 would leave a single double line, too few for a match, and the
        // search would wrap.
        QTest::newRow("F3 finds a match overlapping the one shown")
            << TScript {type(QStringLiteral(u"══")), {TKey::F3, {}}} << qsizetype(51)
            << qsizetype(53) << QString() << QStringLiteral(u"══");
        QTest::newRow("the next button") << TScript {type("beta"), {TKey::Next, {}}}
                                         << qsizetype(18) << qsizetype(22) << QString() << "beta";
        // The three matches are visited in the order 6, 18, 38, and the third Enter wraps to 6
        // with the note.
        QTest::newRow("past the end")
            << TScript {type("beta"), {TKey::Enter, {}}, {TKey::Enter, {}}, {TKey::Enter, {}}}
            << qsizetype(6) << qsizetype(10) << kWrappedForward << "beta";
        // Going back from the first match at 6 leaves nothing before it, so the search wraps to
        // the last one at 38.
        QTest::newRow("Shift+F3 past the top")
            << TScript {type("beta"), {TKey::ShiftF3, {}}} << qsizetype(38) << qsizetype(42)
            << kWrappedBackward << "beta";
        QTest::newRow("Shift+Enter")
            << TScript {type("beta"), {TKey::Enter, {}}, {TKey::ShiftEnter, {}}} << qsizetype(6)
            << qsizetype(10) << QString() << "beta";
        QTest::newRow("the previous button")
            << TScript {type("beta"), {TKey::Enter, {}}, {TKey::Previous, {}}} << qsizetype(6)
            << qsizetype(10) << QString() << "beta";
        QTest::newRow("capitals") << TScript {type("GAMMA")} << qsizetype(11) << qsizetype(16)
                                  << QString() << "GAMMA";
        // The Unicode shades typed have to match the document's bytes B0 and B1, so the comparison
        // goes through the code page.
        QTest::newRow("shades as their cells")
            << TScript {type(QStringLiteral(u"░▒"))} << qsizetype(43) << qsizetype(45) << QString()
            << QStringLiteral(u"░▒");
        QTest::newRow("not found")
            << TScript {type("zeta")} << qsizetype(0) << qsizetype(0) << kNotFound << "zeta";
        // The "x" makes the text "betax", which occurs nowhere, yet the selection stays on the
        // "beta" found before.
        QTest::newRow("not found keeps the last match")
            << TScript {type("beta"), type("x")} << qsizetype(6) << qsizetype(10) << kNotFound
            << "betax";
        // In ASCII "[" is 5B and "{" is 7B, differing by the same bit as capital and small
        // letters. Ignoring case by that bit alone would wrongly find "[x]" at 46.
        QTest::newRow("{ is not [")
            << TScript {type("{x}")} << qsizetype(0) << qsizetype(0) << kNotFound << "{x}";
        QTest::newRow("a refused character") << TScript {type(QStringLiteral(u"€"))} << qsizetype(0)
                                             << qsizetype(0) << kOneRefused << QString();
        // The note about the refused character goes away with the next accepted one, so none is
        // left once "beta" is complete.
        QTest::newRow("a refused character among others")
            << TScript {type(QStringLiteral(u"b€e")), type("ta")} << qsizetype(6) << qsizetype(10)
            << QString() << "beta";
        // The refused character leaves both the field and the match for "bet" as they were; only
        // the note changes.
        QTest::newRow("refused, then found")
            << TScript {type(QStringLiteral(u"bet")), type(QStringLiteral(u"中"))} << qsizetype(6)
            << qsizetype(9) << kOneRefused << "bet";
    }
    // The fetched field and note hide the member functions of the same names, hence the this->
    // below.
    void keys()
    {
        QFETCH(TScript, script);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        QFETCH(QString, note);
        QFETCH(QString, field);
        openFromTextArea();
        for (const TStep &step : script)
            run(step);
        QCOMPARE(this->field()->text(), field);
        QCOMPARE(area()->selectionStart(), start);
        QCOMPARE(area()->selectionEnd(), end);
        // The cursor stands at the end of the match for searches in both directions.
        QCOMPARE(area()->cursorPosition(), end);
        QCOMPARE(this->note(), note);
        QVERIFY(this->field()->hasFocus());
    }

    // Characters that the document's table lacks are taken out of the field, and the note
    // names that table.
    void refusedNoteNamesTheTable_data()
    {
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("note");
        QTest::newRow("code page 437, a euro sign")
            << TTextEncoding::Cp437 << QStringLiteral(u"€") << QString() << kOneRefused;
        // The "x" that remains is found in "[x]", and the note still tells of the two characters
        // left out.
        QTest::newRow("Windows-1252, two frame corners")
            << TTextEncoding::Windows1252 << QStringLiteral(u"╔x╗") << QStringLiteral("x")
            << QStringLiteral("2 characters have no Windows-1252 form and were left out.");
        // Windows-1252 has a euro sign, so it stays in the field and is searched for; kText has no
        // such byte, so the note is the one for no match.
        QTest::newRow("Windows-1252, a euro sign")
            << TTextEncoding::Windows1252 << QStringLiteral(u"€") << QStringLiteral(u"€")
            << kNotFound;
        QTest::newRow("ISO-8859-1, a euro sign")
            << TTextEncoding::Latin1 << QStringLiteral(u"€") << QString()
            << QStringLiteral("1 character has no ISO-8859-1 form and was left out.");
    }
    void refusedNoteNamesTheTable()
    {
        QFETCH(TTextEncoding, table);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, note);
        // Set before the bar opens, so the bar has to take the table from the document and not
        // assume code page 437.
        FWindow->document()->setTable(table);
        openFromTextArea();
        // Pasted at once, so that the note counts all of them.
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(this->field(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(!bar()->isSearching());
        QCOMPARE(this->field()->text(), field);
        QCOMPARE(this->note(), note);
    }

    void escapeClosesAndGivesTheFocusBack()
    {
        openFromTextArea();
        typeInto(field(), QStringLiteral("delta"));
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(!bar()->isVisible());
        QTRY_VERIFY(area()->hasFocus());
        // The match stays selected after the bar has closed.
        QCOMPARE(area()->selectionStart(), 23);
        // F3 from the text area finds again with the text kept, and shows the bar.
        QTest::keyClick(area(), Qt::Key_F3);
        QTRY_VERIFY(!bar()->isSearching());
        QVERIFY(bar()->isVisible());
        // "delta" occurs once, so finding it again means wrapping round to the same place, which
        // proves that a search really ran.
        QCOMPARE(note(), kWrappedForward);
        // F3 shows the bar without taking the focus from the text area, unlike Ctrl+F below.
        QVERIFY(area()->hasFocus());
        // Ctrl+F again takes the focus to the field with its text selected; Tab goes on
        // through the bar's buttons and Escape works from there too.
        QTest::keyClick(area(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field()->hasFocus());
        QCOMPARE(field()->selectedText(), QStringLiteral("delta"));
        QTest::keyClick(field(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btFindPrevious"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!bar()->isVisible());
        QTRY_VERIFY(area()->hasFocus());
    }

    void closeButton()
    {
        openFromTextArea();
        QTest::mouseClick(FWindow->findChild<QToolButton *>(QStringLiteral("btFindClose")),
                          Qt::LeftButton);
        QVERIFY(!bar()->isVisible());
        QTRY_VERIFY(area()->hasFocus());
    }

    // The bar takes room under the text area, not over it, and gives it back when closed.
    void barSitsUnderTheTextArea()
    {
        const QRect before = area()->geometry();
        openFromTextArea();
        QTRY_VERIFY(area()->height() < before.height());
        QCOMPARE(area()->geometry().top(), before.top());
        // QRect::bottom() is the last row inside the rectangle, so the bar starts one below it.
        QCOMPARE(bar()->geometry().top(), area()->geometry().bottom() + 1);
        QTest::keyClick(field(), Qt::Key_Escape);
        QTRY_COMPARE(area()->geometry(), before);
    }

    void matchScrolledIntoView_data()
    {
        QTest::addColumn<TKey>("key");
        QTest::newRow("forward") << TKey::Enter;
        QTest::newRow("backward") << TKey::ShiftEnter;
    }
    // With just two matches, both directions lead from the first to the far one: forward directly,
    // backward by wrapping past the top.
    void matchScrolledIntoView()
    {
        QFETCH(TKey, key);
        // 3000 lines; "needle" far down and far right, and once more near the top.
        QByteArray text;
        for (int line = 0; line < 3000; ++line) {
            // 200 shades plus the line end make 202 bytes a line, the figure used for the position
            // below.
            QByteArray row(200, '\xB1');
            if (line == 2500)
                row.replace(150, 6, "needle");
            text += row + "\r\n";
        }
        // Six bytes replace six, so later offsets do not shift.
        text.replace(2, 6, "needle");
        FWindow->document()->setText(text);
        openFromTextArea();
        typeInto(field(), QStringLiteral("NEEDLE"));
        QTRY_VERIFY(!bar()->isSearching());
        QCOMPARE(area()->selectionStart(), 2);
        run({key, {}});
        // 2500 * 202 + 150 = 505150.
        const qsizetype at = qsizetype(2500) * 202 + 150;
        QCOMPARE(area()->selectionStart(), at);
        const QRect view = area()->viewport()->rect();
        QVERIFY(area()->verticalScrollBar()->value() > 2000);
        QVERIFY(area()->horizontalScrollBar()->value() > 0);
        QVERIFY(view.contains(area()->cellRect(at)));
        // The last letter is checked as well, since a match could be scrolled only partly into
        // view.
        QVERIFY(view.contains(area()->cellRect(at + 5)));
    }

    // A big document is searched over many turns of the event loop, saying so meanwhile; an
    // edit or a new text ends the search.
    void bigDocumentSearchedInTurns()
    {
        QByteArray text(2 << 20, '\xDB');
        text += "end";
        FWindow->document()->setText(text);
        // A slow pace keeps the search from ending within the key press, so the checks right after
        // it can still see it running. The bar exists before it is opened, so this can be set
        // first.
        bar()->setPace(4096, 0);
        openFromTextArea();
        typeInto(field(), QStringLiteral("end"));
        QVERIFY(bar()->isSearching());
        QCOMPARE(note(), QStringLiteral("Searching..."));
        QTRY_VERIFY_WITH_TIMEOUT(!bar()->isSearching(), 60000);
        QCOMPARE(area()->selectionStart(), text.size() - 3);
        QCOMPARE(note(), QString());

        QTest::keyClick(field(), Qt::Key_Return); // from the start again, past the end
        QVERIFY(bar()->isSearching());
        area()->replaceSelection("\xDB");
        // Checked without waiting: the edit has to end the search at once, not at a later turn of
        // the event loop. The "Searching..." note has to go with it.
        QVERIFY(!bar()->isSearching());
        QCOMPARE(note(), QString());

        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(bar()->isSearching());
        // The new text contains the word sought, but the old search must end and not carry on in
        // it.
        FWindow->document()->setText("end");
        QVERIFY(!bar()->isSearching());
    }

    // While a big file still loads, a search covers what has arrived; once it is all there,
    // the next search finds the end.
    void searchWhileAFileLoads()
    {
        QByteArray text;
        // Whole lines of 80 bytes up to at least 6 MiB, with the words sought only at the very
        // end, so that they are among the last bytes to arrive.
        while (text.size() < (6 << 20))
            text += QByteArray(78, '\xB0') + "\r\n";
        text += "the end";
        const QString path = TScratch::folder(QStringLiteral("docs")) + QStringLiteral("big.nfo");
        TScratch::writeFile(path, text);
        // Opened before the file, because the waits in here turn the event loop and would let the
        // loading get ahead.
        openFromTextArea();
        FWindow->OpenDocument(path);
        QVERIFY(FWindow->document()->isLoading());
        typeInto(field(), QStringLiteral("the end"));
        QTRY_VERIFY(!bar()->isSearching());
        QCOMPARE(note(), kNotFound);
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->document()->isLoading(), 60000);
        // The finished loading does not by itself repeat the search; Enter starts a new one over
        // the whole text.
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(!bar()->isSearching());
        QCOMPARE(area()->selectionStart(), text.size() - 7);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end, after the
// class.
QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
