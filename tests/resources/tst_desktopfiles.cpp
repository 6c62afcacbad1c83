// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop learns from an installed copy: the desktop entry, the .nfo/.diz file type,
// the thumbnailer, the manual pages and the AppStream metainfo, installed by "cmake --install"
// into a scratch prefix and read the way the desktop's own tools read them; and the Debian
// package cpack makes of the same build, as lintian judges it.
#include "common/scratch.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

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

// The options a program's --help names ("-h", "--help", "-platform", ...).
QStringList optionsNamed(const QString &help)
{
    static const QRegularExpression option(QStringLiteral("(?:^|[\\s(\\[])(--?[a-z][a-z-]*)"));
    QStringList options;
    for (auto it = option.globalMatch(help); it.hasNext();)
        options << it.next().captured(1);
    options.removeDuplicates();
    return options;
}

// The version of the newest entry of a Debian changelog: "kelvane (VERSION) unstable; ...".
QString newestChangelogVersion(const QString &changelog)
{
    static const QRegularExpression entry(QStringLiteral("^kelvane \\(([^)]+)\\) "));
    return entry.match(changelog).captured(1);
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private:
    QString FPrefix;
    bool FMimeCacheBuilt = false;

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

        // The cache is built once, for every row.
        if (!FMimeCacheBuilt) {
            const TRun update = runProgram(updateMime, {installed(QStringLiteral("share/mime"))});
            QVERIFY2(update.exitCode == 0 && update.errors.isEmpty(), qPrintable(update.errors));
            FMimeCacheBuilt = true;
        }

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

    // The manual pages are installed as Debian keeps them: gzipped at the best compression,
    // without the file's name or time in the header (so the same sources make the same
    // package); man formats them without a warning, and they describe every option the
    // program's --help names.
    void manualPagesDescribeThePrograms_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("kelvane") << "kelvane";
        QTest::newRow("kelvane-render") << "kelvane-render";
    }
    void manualPagesDescribeThePrograms()
    {
        QFETCH(QString, program);
        const QString page = installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program));
        const QByteArray gzipped = TScratch::readFile(page);
        QVERIFY2(gzipped.startsWith("\x1F\x8B\x08"), "not gzipped");
        QVERIFY2((gzipped.at(3) & 0x08) == 0, "the header names the file");
        QVERIFY2(gzipped.mid(4, 4) == QByteArray(4, '\0'), "the header holds a time");
        QVERIFY2(gzipped.at(8) == 2, "not compressed at the best level");

        const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
        if (man.isEmpty())
            QSKIP("needs man (man-db) to format the pages");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const TRun formatted = runProgram(
            man, {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, environment);
        QVERIFY2(formatted.exitCode == 0 && formatted.errors.isEmpty(),
                 qPrintable(formatted.errors));
        QVERIFY2(formatted.output.contains(program + QStringLiteral(" - ")),
                 "no NAME line for the program");

        const TRun help
            = runProgram(installed(QStringLiteral("bin/") + program), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        const QStringList options = optionsNamed(help.output);
        QVERIFY(options.contains(QStringLiteral("--help")));
        for (const QString &option : options) {
            const QRegularExpression word(QStringLiteral("(?<![\\w-])")
                                          + QRegularExpression::escape(option)
                                          + QStringLiteral("(?![\\w-])"));
            QVERIFY2(formatted.output.contains(word), qPrintable(option + " is not described"));
        }
    }

    // The metainfo and the package's changelog name this version as their newest release,
    // and the metainfo names the programs that are installed.
    void releaseNotesNameThisVersion()
    {
        const QStringList metainfos = QDir(installed(QStringLiteral("share/metainfo")))
                                          .entryList({QStringLiteral("*.metainfo.xml")});
        QCOMPARE(metainfos.size(), 1);
        QXmlStreamReader xml(
            TScratch::readFile(installed(QStringLiteral("share/metainfo/")) + metainfos.first()));
        QString newestRelease;
        QStringList binaries;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("release") && newestRelease.isEmpty())
                newestRelease = xml.attributes().value(QLatin1String("version")).toString();
            else if (xml.name() == QLatin1String("binary"))
                binaries << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(newestRelease, QStringLiteral(KELVANE_VERSION));
        QCOMPARE(binaries,
                 QStringList({QStringLiteral("kelvane"), QStringLiteral("kelvane-render")}));
        for (const QString &binary : binaries)
            QVERIFY2(QFile::exists(installed(QStringLiteral("bin/")) + binary), qPrintable(binary));

        const TRun changelog
            = runProgram(QStringLiteral("gzip"),
                         {QStringLiteral("-dc"),
                          installed(QStringLiteral("share/doc/kelvane/changelog.Debian.gz"))});
        QVERIFY2(changelog.exitCode == 0, qPrintable(changelog.errors));
        QVERIFY2(newestChangelogVersion(changelog.output)
                     .startsWith(QStringLiteral(KELVANE_VERSION "-")),
                 qPrintable(changelog.output.section(QLatin1Char('\n'), 0, 0)));
    }

    // appstreamcli validates the installed metainfo together with the desktop entry it names
    // (without the network: the screenshot's host is a reserved one).
    void appstreamAcceptsTheMetainfo()
    {
        const QString appstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (appstreamcli.isEmpty())
            QSKIP("needs appstreamcli (appstream)");
        const TRun validate
            = runProgram(appstreamcli,
                         {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                          QStringLiteral("--pedantic"), installed(QString())});
        QVERIFY2(validate.exitCode == 0, qPrintable(validate.output + validate.errors));
    }

    // cpack makes the Debian package of this build as scripts/package.sh does of a release
    // one (installed below /usr, the programs stripped, the dependencies found), and lintian
    // finds no error and no warning in it. The package being made of a sanitized debug build
    // shows only in infos, which are not looked at here: hardening-no-bindnow and
    // hardening-no-fortify-functions (the release build has Debian's flags, dpkg-buildflags).
    void lintianAcceptsThePackage()
    {
        const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
        if (lintian.isEmpty())
            QSKIP("needs lintian");
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("file")).isEmpty())
            QSKIP("needs dpkg-shlibdeps (dpkg-dev) and file, with which cpack makes the package");

        const QString out = TScratch::folder(QStringLiteral("package"));
        const TRun pack = runProgram(
            QStringLiteral(KELVANE_CPACK),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             QStringLiteral(KELVANE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.output + pack.errors));
        const QStringList packages = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(packages.size(), 1);
        const QString package = out + packages.first();

        const TRun version
            = runProgram(QStringLiteral("dpkg-deb"),
                         {QStringLiteral("--field"), package, QStringLiteral("Version")});
        const TRun changelog
            = runProgram(QStringLiteral("gzip"),
                         {QStringLiteral("-dc"),
                          installed(QStringLiteral("share/doc/kelvane/changelog.Debian.gz"))});
        QCOMPARE(version.output.trimmed(), newestChangelogVersion(changelog.output));

        const TRun check
            = runProgram(lintian,
                         {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                          QStringLiteral("--fail-on"), QStringLiteral("none"), package});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output + check.errors));
        QStringList complaints;
        for (const QString &line : check.output.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
                complaints << line;
        }
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
