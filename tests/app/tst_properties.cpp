// SPDX-License-Identifier: GPL-3.0-or-later
// The record at the end of art files through the real window: left out of the text area, its
// scroll range, the link menu, the find bar and the clipboard, and shown by File >
// Properties..., whose dialog is answered from a timer the way a user would.
#include "app/mKelvane.h"
#include "app/mNFOProperties.h"
#include "app/textarea/textarea.h"
#include "common/saucefixture.h"
#include "common/scratch.h"
#include "document/document.h"
#include "platform/bytetext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// Enough lines to scroll, and one web address in the text.
QByteArray artText()
{
    QByteArray text;
    for (int i = 0; i < 60; ++i)
        text += "\xDB\xB2\xB1\xB0 line " + QByteArray::number(i) + "\r\n";
    return text + "see www.text.example\r\n";
}

// A record with a word and a web address of its own, which the text does not have.
QByteArray fullTail()
{
    TSauceFixture::TFields fields;
    fields.title = "Findme \xB2 title";
    return TSauceFixture::tail({"www.record.example", "second line"}, fields);
}

// What the properties dialog showed.
struct TShownProperties
{
    bool seen = false;
    bool noRecordNote = false;
    bool fieldsShown = false;
    QString title, author, group, date, width, comments;
};

} // namespace

class TestProperties : public QObject
{
    Q_OBJECT

    std::unique_ptr<TKelvane> FWindow;
    QString FFolder;

    QAction *properties() { return FWindow->findChild<QAction *>(QStringLiteral("mmiProperties")); }

    QString open(const QByteArray &bytes)
    {
        const QString path = FFolder + QStringLiteral("art.nfo");
        TScratch::writeFile(path, bytes);
        FWindow->OpenDocument(path);
        return path;
    }

    // Triggers File > Properties... and reads the dialog as it shows, then clicks its OK.
    TShownProperties showProperties()
    {
        TShownProperties shown;
        auto *look = new QTimer(this);
        look->setInterval(10);
        int tries = 0;
        connect(look, &QTimer::timeout, this, [&shown, look, &tries] {
            auto *dialog = qobject_cast<TNFOProperties *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (++tries > 500) // five seconds
                    look->stop();
                return;
            }
            look->stop();
            const auto text = [dialog](const char *name) {
                return dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
            };
            shown.seen = true;
            shown.noRecordNote
                = dialog->findChild<QLabel *>(QStringLiteral("lbNoRecord"))->isVisible();
            shown.fieldsShown
                = dialog->findChild<QLineEdit *>(QStringLiteral("edTitle"))->isVisible();
            shown.title = text("edTitle");
            shown.author = text("edAuthor");
            shown.group = text("edGroup");
            shown.date = text("edDate");
            shown.width = text("edWidth");
            shown.comments
                = dialog->findChild<QPlainTextEdit *>(QStringLiteral("meComments"))->toPlainText();
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>(QStringLiteral("bbProperties"))
                                  ->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        look->start();
        properties()->trigger();
        delete look;
        return shown;
    }

private slots:
    void init()
    {
        FFolder = TScratch::folder(QStringLiteral("files"));
        FWindow = std::make_unique<TKelvane>(TKelvaneFolders {
            TScratch::folder(QStringLiteral("program")), TScratch::folder(QStringLiteral("temp"))});
        FWindow->show();
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }

    void cleanup()
    {
        if (FWindow) {
            FWindow->document()->clear();
            FWindow.reset();
        }
    }

    // A well-formed record is in none of what the window does with the text; a damaged one
    // is text like any other.
    void recordLeftOutOfTheText_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("record") << fullTail() << true;
        QByteArray lying = fullTail();
        lying[lying.size() - 24] = 3; // three comment lines counted, two written
        QTest::newRow("lying comment count") << lying << false;
    }
    void recordLeftOutOfTheText()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, hidden);
        TTextArea *area = FWindow->textArea();
        open(artText());
        const QPoint textRange(area->horizontalScrollBar()->maximum(),
                               area->verticalScrollBar()->maximum());
        QVERIFY(textRange.y() > 0);

        open(artText() + tail);
        QCOMPARE(FWindow->document()->text() == artText(), hidden);
        // The damaged record is one long line of text.
        QCOMPARE(
            QPoint(area->horizontalScrollBar()->maximum(), area->verticalScrollBar()->maximum())
                == textRange,
            hidden);
        QCOMPARE(FWindow->hyperlinks().contains("www.record.example"), !hidden);
        QVERIFY(FWindow->hyperlinks().contains("www.text.example"));

        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
        auto *field = FWindow->findChild<QLineEdit *>(QStringLiteral("edFind"));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Findme"));
        QTRY_COMPARE(FWindow->findChild<QLabel *>(QStringLiteral("lbFindNote"))->text()
                         == QStringLiteral("Not found."),
                     hidden);
        QTest::keyClick(field, Qt::Key_Escape);

        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied.contains(QStringLiteral("Findme")), !hidden);
        if (hidden)
            QCOMPARE(copied, TByteText::toUnicode(artText()));
    }

    void propertiesShowTheRecord_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<QStringList>("fields"); // title, author, group, date, width, comments

        QTest::newRow("record with comments")
            << artText() + fullTail() << true
            << QStringList {
                   QStringLiteral(u"Findme ▓ title"), "Ada", "Greyfield", "2025-03-14", "80",
                   "www.record.example\nsecond line"};
        TSauceFixture::TFields blank;
        blank.title = "";
        blank.author = QByteArray(5, '\0');
        blank.date = "        ";
        blank.dataType = 5; // binary text: twice its file type wide
        blank.fileType = 66;
        QTest::newRow("blank fields, binary text")
            << artText() + TSauceFixture::tail({}, blank) << true
            << QStringList {"", "", "Greyfield", "", "132", ""};
        TSauceFixture::TFields noDay;
        noDay.date = "20251399";
        noDay.dataType = 2; // a bitmap: no width in characters
        noDay.fileType = 0;
        QTest::newRow("digits that name no day, no width")
            << TSauceFixture::record(noDay) << true
            << QStringList {
                   QStringLiteral(u"Test Pattern ░▒▓"), "Ada", "Greyfield", "20251399", "", ""};
        QTest::newRow("no record") << artText() << false << QStringList();
        QTest::newRow("damaged record")
            << artText() + fullTail().chopped(1) << false << QStringList();
    }
    void propertiesShowTheRecord()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, hasRecord);
        QFETCH(QStringList, fields);
        QVERIFY(properties()->isEnabled());
        QCOMPARE(properties()->text(), QStringLiteral("Propert&ies..."));
        QVERIFY(!properties()->statusTip().isEmpty());

        open(file);
        const TShownProperties shown = showProperties();
        QVERIFY(shown.seen);
        QCOMPARE(shown.noRecordNote, !hasRecord);
        QCOMPARE(shown.fieldsShown, hasRecord);
        if (hasRecord) {
            QCOMPARE((QStringList {shown.title, shown.author, shown.group, shown.date, shown.width,
                                   shown.comments}),
                     fields);
        }
        QVERIFY(!QApplication::activeModalWidget());

        // A new document has no record.
        FWindow->findChild<QAction *>(QStringLiteral("actionNew"))->trigger();
        QVERIFY(showProperties().noRecordNote);
    }
};

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
