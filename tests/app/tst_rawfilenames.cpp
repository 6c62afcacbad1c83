// SPDX-License-Identifier: GPL-3.0-or-later
// Documents whose names are not UTF-8 ("caf\xE9.nfo", as old archives hold them) open from the
// command line and from a drop, and are saved back under the very same name.
#include "app/startup.h"
#include "app/textarea/textarea.h"
#include "common/drop.h"
#include "common/modalanswer.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "platform/filename.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>

namespace {

// \xE9 opens a three-byte sequence in UTF-8, but a "." follows it, so the name cannot be decoded
// as UTF-8 and a plain round trip through text would not give it back.
const QByteArray kName = "caf\xE9.nfo";
const QByteArray kText = "caf\x82 \xDB\xB2\xB1\r\nsecond line";

} // namespace

// Both tests compare names and contents as bytes, because a comparison of decoded strings could
// hide a changed byte.
class TestRawFileNames : public QObject, public TWindowFixture
{
    Q_OBJECT

    QByteArray FDir; // the documents' folder, by its bytes, with a trailing "/"

private slots:
    void init()
    {
        makeFolders();
        // Kept as bytes so that kName can be appended without passing through a QString.
        FDir = QFile::encodeName(TScratch::folder(QStringLiteral("docs")));
        TScratch::writeRawFile(FDir + kName, kText);
    }

    void commandLineFileOpensAndSavesUnderItsName()
    {
        const std::unique_ptr<TKelvane> windows
            = startKelvane(folders(), fileNameFromBytes(FDir + kName));
        TKelvane &window = *windows;
        // Loading has to be complete before the text is compared.
        window.document()->finishLoading();
        QCOMPARE(window.document()->text(), kText);
        QCOMPARE(fileNameBytes(window.fileName()), FDir + kName);
        QVERIFY(!window.isModified());

        window.textArea()->selectAll();
        window.textArea()->replaceSelection("saved \xDB");
        QVERIFY(window.isModified());
        // Set up before the save is triggered, since a modal message box would block the test
        // there; if one appears, its text becomes the failure message.
        const auto unexpected = TModalAnswer::messageBox(QMessageBox::Ok);
        auto *save = window.findChild<QAction *>(QStringLiteral("actionSave"));
        QVERIFY(save);
        save->trigger();
        unexpected->armed = false;
        QVERIFY2(!unexpected->answered, qPrintable(unexpected->text));

        QVERIFY(!window.isModified());
        QCOMPARE(TScratch::readRawFile(FDir + kName), QByteArray("saved \xDB"));
        // A save under a converted name, such as "caf\xC3\xA9.nfo", would leave a second entry
        // here.
        QCOMPARE(TScratch::rawNames(FDir), QList<QByteArray> {kName});
    }

    void droppedFileUrlOpens()
    {
        // Started with no file, so the name stays empty until the drop sets it.
        const std::unique_ptr<TKelvane> windows = startKelvane(folders(), QString());
        TKelvane &window = *windows;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // As the desktop sends it: a URI list with the name's bytes percent-encoded.
        QMimeData mime;
        // The slashes of the folder are left unencoded, so they still separate the parts of the
        // path.
        mime.setData(QStringLiteral("text/uri-list"),
                     "file://" + FDir.toPercentEncoding("/") + "caf%E9.nfo\r\n");
        const auto unexpected = TModalAnswer::messageBox(QMessageBox::Ok);
        dropOnWindow(window, mime);

        // Waiting for either outcome lets a message box fail the test with its own text instead of
        // a timeout.
        QTRY_VERIFY(!window.fileName().isEmpty() || unexpected->answered);
        unexpected->armed = false;
        QVERIFY2(!unexpected->answered, qPrintable(unexpected->text));
        QCOMPARE(fileNameBytes(window.fileName()), FDir + kName);
        window.document()->finishLoading();
        QCOMPARE(window.document()->text(), kText);
        QVERIFY(!window.isModified());
    }
};

QTEST_MAIN(TestRawFileNames)
#include "tst_rawfilenames.moc"
