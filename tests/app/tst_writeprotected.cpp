// SPDX-License-Identifier: GPL-3.0-or-later
// Saving over a write-protected document from the main window: the error box names the file
// and the reason, the file keeps its bytes and the document stays modified. Root ignores
// permissions, so the test runs as nobody when the suite runs as root.
#include "app/textarea/textarea.h"
#include "common/asuser.h"
#include "common/modalanswer.h"
#include "common/scratch.h"
#include "common/windowfixture.h"

#include <QAction>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

class TestWriteProtected : public QObject, public TWindowFixture
{
    Q_OBJECT

private slots:
    void saveShowsTheErrorAndKeepsTheFile()
    {
        KELVANE_RUN_AS_NOBODY();
        const QString path = TScratch::folder(QStringLiteral("docs")) + QStringLiteral("a.nfo");
        const QByteArray before = "protected\r\ndocument";
        TScratch::writeFile(path, before);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);

        makeFolders();
        const auto made = makeWindow();
        TKelvane &window = *made;
        window.OpenDocument(path);
        QCOMPARE(window.fileName(), path);
        window.textArea()->replaceSelection("\xDB");
        QVERIFY(window.isModified());

        const auto error = TModalAnswer::messageBox(QMessageBox::Ok);
        auto *save = window.findChild<QAction *>(QStringLiteral("actionSave"));
        QVERIFY(save);
        save->trigger();

        error->armed = false;
        QVERIFY(error->answered);
        QCOMPARE(error->objectName, QStringLiteral("errorBox"));
        QCOMPARE(error->text,
                 QStringLiteral("Cannot write \"%1\": %2.")
                     .arg(path, QString::fromLocal8Bit(std::strerror(EACCES))));
        QCOMPARE(TScratch::readFile(path), before);
        QVERIFY(window.isModified());
        QCOMPARE(window.fileName(), path);

        window.document()->clear(); // nothing left to save: closing asks no question
    }
};

QTEST_MAIN(TestWriteProtected)
#include "tst_writeprotected.moc"
