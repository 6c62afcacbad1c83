// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop learns from an installed copy: the desktop entry, the .nfo/.diz file type
// and the thumbnailer, installed by "cmake --install" into a scratch prefix and read the way
// the desktop's own tools read them.
#include "common/scratch.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

struct TRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

TRun runProgram(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    TRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        run.errors = program + QStringLiteral(": ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The "Key=Value" lines of a desktop key file's group.
QMap<QString, QString> readKeyFile(const QString &path, const QString &group)
{
    QMap<QString, QString> keys;
    bool inGroup = false;
    const QList<QByteArray> lines = TScratch::readFile(path).split('\n');
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1Char('[')))
            inGroup = text == QLatin1Char('[') + group + QLatin1Char(']');
        else if (inGroup && text.contains(QLatin1Char('=')) && !text.startsWith(QLatin1Char('#')))
            keys.insert(text.section(QLatin1Char('='), 0, 0).trimmed(),
                        text.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

const QByteArray kArt("\xC9\xCD\xCD\xBB\r\n\xBA\xB0\xB1\xBA\r\n\xC8\xCD\xCD\xBC\r\n");

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private:
    QString FPrefix;

    QString installed(const QString &path) const { return FPrefix + path; }

    // The data folders as a desktop session with this copy installed sees them.
    QString dataDirs() const
    {
        return installed(QStringLiteral("share")) + QStringLiteral(":/usr/share");
    }

private slots:
    void initTestCase()
    {
        FPrefix = TScratch::folder(QStringLiteral("prefix"));
        const TRun install
            = runProgram(QStringLiteral(KELVANE_CMAKE),
                         {QStringLiteral("--install"), QStringLiteral(KELVANE_BUILD_DIR),
                          QStringLiteral("--prefix"), FPrefix});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output + install.errors));
        // Read by QMimeDatabase below, in this process.
        qputenv("XDG_DATA_DIRS", dataDirs().toLocal8Bit());
    }

    // The desktop entry starts the installed program with its installed icon, for the file
    // type that is installed beside it.
    void desktopEntryFitsWhatIsInstalled()
    {
        const QMap<QString, QString> entry
            = readKeyFile(installed(QStringLiteral("share/applications/kelvane.desktop")),
                          QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        const QString program = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(
            !QStandardPaths::findExecutable(program, {installed(QStringLiteral("bin"))}).isEmpty(),
            qPrintable(program));
        const QString icon = entry.value(QStringLiteral("Icon"));
        QVERIFY2(QFile::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/"))
                               + icon + QStringLiteral(".svg")),
                 qPrintable(icon));
        QVERIFY(entry.value(QStringLiteral("MimeType"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("text/x-nfo")));
    }

    // The file type as a program built on Qt sees it, straight from the installed XML or
    // from the cache made of it.
    void fileTypeIsPlainTextArt()
    {
        const QMimeDatabase database;
        const QMimeType type = database.mimeTypeForName(QStringLiteral("text/x-nfo"));
        QVERIFY2(type.isValid(), "text/x-nfo is not known");
        QVERIFY(type.inherits(QStringLiteral("text/plain")));
        QCOMPARE(type.comment(), QStringLiteral("NFO text art"));
        for (const char *name : {"art.nfo", "FILE_ID.DIZ", "Release.Nfo"})
            QCOMPARE(
                database.mimeTypeForFile(QLatin1String(name), QMimeDatabase::MatchExtension).name(),
                QStringLiteral("text/x-nfo"));
    }

    // The file type as the desktop's tools tell it: update-mime-database builds the cache and
    // xdg-mime asks it, as file managers and "xdg-open" do.
    void desktopToolsKnowTheFileType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("nfo") << "release.nfo"
                             << "text/x-nfo";
        QTest::newRow("diz") << "file_id.diz"
                             << "text/x-nfo";
        QTest::newRow("upper-case NFO") << "RELEASE.NFO"
                                        << "text/x-nfo";
        QTest::newRow("upper-case DIZ") << "FILE_ID.DIZ"
                                        << "text/x-nfo";
        QTest::newRow("mixed case") << "Group.Nfo"
                                    << "text/x-nfo";
        QTest::newRow("other text is left alone") << "readme.txt"
                                                  << "text/plain";
    }
    void desktopToolsKnowTheFileType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QString updateMime
            = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (updateMime.isEmpty() || xdgMime.isEmpty())
            QSKIP("needs update-mime-database (shared-mime-info) and xdg-mime (xdg-utils)");
        // Without it xdg-mime asks "file", which reads no file type database.
        if (QStandardPaths::findExecutable(QStringLiteral("mimetype")).isEmpty())
            QSKIP("needs mimetype (libfile-mimeinfo-perl), which xdg-mime asks outside a "
                  "desktop session");

        const TRun update = runProgram(updateMime, {installed(QStringLiteral("share/mime"))});
        QVERIFY2(update.exitCode == 0 && update.errors.isEmpty(), qPrintable(update.errors));

        const QString dir = TScratch::folder(QStringLiteral("files"));
        TScratch::writeFile(dir + name, kArt);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs());
        // No desktop session: xdg-mime's own way, not a session's file manager.
        for (const char *variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                     "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            environment.remove(QLatin1String(variable));
        const TRun query
            = runProgram(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), dir + name},
                         environment);
        QVERIFY2(query.exitCode == 0, qPrintable(query.errors));
        QCOMPARE(query.output.trimmed(), type);
    }

    // The thumbnailer entry run as a file manager runs it: its Exec line with the size, the
    // file and the picture put in, the program looked up where it was installed.
    void thumbnailerEntryMakesAThumbnail()
    {
        const QMap<QString, QString> entry
            = readKeyFile(installed(QStringLiteral("share/thumbnailers/kelvane.thumbnailer")),
                          QStringLiteral("Thumbnailer Entry"));
        QVERIFY(entry.value(QStringLiteral("MimeType"))
                    .split(QLatin1Char(';'))
                    .contains(QStringLiteral("text/x-nfo")));
        const QStringList bin {installed(QStringLiteral("bin"))};
        QVERIFY2(
            !QStandardPaths::findExecutable(entry.value(QStringLiteral("TryExec")), bin).isEmpty(),
            qPrintable(entry.value(QStringLiteral("TryExec"))));

        const QString dir = TScratch::folder(QStringLiteral("thumbnail"));
        const QString document = dir + QStringLiteral("group release.nfo");
        const QString picture = dir + QStringLiteral("thumbnail 1.png");
        TScratch::writeFile(document, kArt);
        QStringList command;
        for (const QString &word :
             entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QLatin1String("%s"))
                command << QStringLiteral("128");
            else if (word == QLatin1String("%i"))
                command << document;
            else if (word == QLatin1String("%u"))
                command << QUrl::fromLocalFile(document).toString();
            else if (word == QLatin1String("%o"))
                command << picture;
            else
                command << word;
        }
        QVERIFY(!command.isEmpty());
        const QString program = QStandardPaths::findExecutable(command.takeFirst(), bin);
        QVERIFY2(!program.isEmpty(), qPrintable(entry.value(QStringLiteral("Exec"))));
        const TRun run = runProgram(program, command);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QImage image(picture);
        QVERIFY2(!image.isNull(), "no picture");
        QVERIFY(image.width() <= 128 && image.height() <= 128);
        QVERIFY(std::max(image.width(), image.height()) > 64);
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
