// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Copies the environment of the test process and takes out the variables that would point Qt at a
// display or preset its platform. Only the copy changes, so the child program still finds its
// libraries while the test process keeps its own settings.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

} // namespace

// Works on two levels. The parse slots call parseCommandLine inside the test process; the program
// slots start the built program as a child process and check exit code and output streams. QTest
// pairs a slot with the one of the same name plus _data, so both must be renamed together.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The action travels as int, so rows cast the enumerator and parse() casts the result. The
        // type given to addColumn has to match the one in QFETCH exactly, or the fetch fails at
        // run time.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList() << int(TCommandLine::Run) << QString();
        QTest::newRow("file") << QStringList {"a.nfo"} << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("second ignored")
            << QStringList {"a.nfo", "b.nfo"} << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("relative path kept")
            << QStringList {"../x/a.nfo"} << int(TCommandLine::Run) << "../x/a.nfo";
        QTest::newRow("help") << QStringList {"--help"} << int(TCommandLine::Help) << QString();
        QTest::newRow("-h") << QStringList {"-h"} << int(TCommandLine::Help) << QString();
        QTest::newRow("version") << QStringList {"--version"} << int(TCommandLine::Version)
                                 << QString();
        QTest::newRow("unknown option")
            << QStringList {"--bogus"} << int(TCommandLine::Error) << QString();
        // The name after --encoding belongs to the option. Were it not consumed, cp1252 would be
        // the first name and art.nfo would be dropped as the second.
        QTest::newRow("encoding") << QStringList {"--encoding", "cp1252", "art.nfo"}
                                  << int(TCommandLine::Run) << QString("art.nfo");
        QTest::newRow("encoding joined") << QStringList {"--encoding=latin1", "art.nfo"}
                                         << int(TCommandLine::Run) << QString("art.nfo");
        QTest::newRow("unknown encoding")
            << QStringList {"--encoding", "koi8-r"} << int(TCommandLine::Error) << QString();
        // The option is itself the last argument here, so parse() expects the error to name
        // --encoding instead of a value.
        QTest::newRow("encoding without a name")
            << QStringList {"--encoding"} << int(TCommandLine::Error) << QString();
        QTest::newRow("dash file after --")
            << QStringList {"--", "-art.nfo"} << int(TCommandLine::Run) << "-art.nfo";
        QTest::newRow("-- alone") << QStringList {"--"} << int(TCommandLine::Run) << QString();
        QTest::newRow("lone dash is a name") << QStringList {"-"} << int(TCommandLine::Run) << "-";
        QTest::newRow("-platform NAME")
            << QStringList {"-platform", "offscreen", "a.nfo"} << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("-display NAME")
            << QStringList {"-display", ":1", "a.nfo"} << int(TCommandLine::Run) << "a.nfo";
        // The value of -style is taken even when it looks like a document, which leaves no name at
        // all: the action is still Run and the file is empty.
        QTest::newRow("-style NAME is not the file")
            << QStringList {"-style", "a.nfo"} << int(TCommandLine::Run) << QString();
        QTest::newRow("-style=NAME")
            << QStringList {"-style=fusion", "a.nfo"} << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("-qwindowgeometry G")
            << QStringList {"-qwindowgeometry", "640x480+0+0", "a.nfo"} << int(TCommandLine::Run)
            << "a.nfo";
        // An option's value is consumed before "--" is considered as a separator. The title is
        // "--", and a.nfo is then read as an ordinary argument.
        QTest::newRow("-qwindowtitle whose title is --")
            << QStringList {"-qwindowtitle", "--", "a.nfo"} << int(TCommandLine::Run) << "a.nfo";
        // This option takes no value. Treating it like -style would swallow a.nfo and give an
        // empty file.
        QTest::newRow("-reverse") << QStringList {"-reverse", "a.nfo"} << int(TCommandLine::Run)
                                  << "a.nfo";
        QTest::newRow("-session ID")
            << QStringList {"-session", "1234", "a.nfo"} << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("Qt option with two dashes")
            << QStringList {"--platform", "offscreen", "a.nfo"} << int(TCommandLine::Run)
            << "a.nfo";
        QTest::newRow("Qt option without its value")
            << QStringList {"-platform"} << int(TCommandLine::Error) << QString();
        QTest::newRow("unknown option after Qt options")
            << QStringList {"-reverse", "-style", "fusion", "--bogus"} << int(TCommandLine::Error)
            << QString();
        QTest::newRow("help after a Qt option")
            << QStringList {"-display", ":1", "--help"} << int(TCommandLine::Help) << QString();
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, file);
        const TCommandLine result = parseCommandLine(arguments);
        QCOMPARE(int(result.action), action);
        QCOMPARE(result.file, file);
        // The message has to quote the argument at fault, and the test looks for the last one. A
        // new Error row must therefore end with the offending argument.
        if (action == TCommandLine::Error)
            QVERIFY(result.error.contains(arguments.last()));
    }

    // Qt reads its options from the arguments before a "--" only: what follows is names.
    void qtIsGivenTheArgumentsBeforeTheNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("count");
        QTest::newRow("nothing") << QStringList() << 0;
        // The count is not limited to Qt's own options: without a separator the file name is
        // counted too, giving 2.
        QTest::newRow("options and a file") << QStringList {"-reverse", "a.nfo"} << 2;
        // Counting stops before the separator, which is itself left out: only -reverse remains, so
        // the count is 1 and -style stays a name.
        QTest::newRow("a name that looks like a Qt option")
            << QStringList {"-reverse", "--", "-style"} << 1;
        // Here "--" is the window title, not a separator, so nothing ends the count and the result
        // is 3.
        QTest::newRow("-- as the value of a Qt option")
            << QStringList {"-qwindowtitle", "--", "a.nfo"} << 3;
    }
    void qtIsGivenTheArgumentsBeforeTheNames()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, count);
        QCOMPARE(int(parseCommandLine(arguments).qtArgumentCount), count);
    }

    // The real program, without any display: what needs none is answered, a mistake is
    // reported with exit code 2.
    void programAnswersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Both streams are compared in full, so an empty string in a row demands that the program
        // writes nothing there.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString tryHelp = QStringLiteral("Try 'kelvane --help' for more information.\n");
        QTest::newRow("unknown option") << QStringList {"--bogus"} << 2 << QString()
                                        << "kelvane: unknown option '--bogus'\n" + tryHelp;
        // The message pins the names and their order. The list shows iso-8859-1, while the alias
        // latin1 used in parse_data is accepted without being listed.
        QTest::newRow("unknown encoding")
            << QStringList {"--encoding", "ebcdic"} << 2 << QString()
            << "kelvane: unknown encoding 'ebcdic' (known: cp437, cp1252, iso-8859-1, utf-8)\n"
                + tryHelp;
        QTest::newRow("unknown option after Qt options")
            << QStringList {"-platform", "offscreen", "-reverse", "-x"} << 2 << QString()
            << "kelvane: unknown option '-x'\n" + tryHelp;
        QTest::newRow("Qt option without its value")
            << QStringList {"-display"} << 2 << QString()
            << "kelvane: option '-display' needs a value\n" + tryHelp;
        // The expected text comes from helpText() in the test process, so a reworded help needs no
        // change here.
        QTest::newRow("help") << QStringList {"--help"} << 0 << helpText() << QString();
        QTest::newRow("version after a Qt option")
            << QStringList {"-style", "fusion", "--version"} << 0 << versionText() << QString();
    }
    void programAnswersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        // KELVANE_PROGRAM has to be a macro that expands to a string literal, since QStringLiteral
        // works at compile time.
        program.start(QStringLiteral(KELVANE_PROGRAM), arguments);
        // A program that opened a window instead of answering would keep running and fail here
        // after 60 seconds.
        QVERIFY(program.waitForFinished(60000));
        // Checked before the exit code because that code means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), out);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
    }

    void unwrittenAnswerFails_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("what");
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("help text");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("version text");
    }

    // An answer that cannot be written (a full disk) is no success: exit code 1 and the
    // reason on the error output.
    void unwrittenAnswerFails()
    {
        QFETCH(QString, option);
        QFETCH(QString, what);
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        // On Linux, writes to /dev/full fail with ENOSPC, which imitates a full disk. Standard
        // output no longer reaches the test, so only the error stream is read below.
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QStringLiteral(KELVANE_PROGRAM), {option});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The reason is taken from strerror in the test process, so the wording of the C library
        // is not fixed here.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
                 QStringLiteral("kelvane: cannot write the %1: %2\n")
                     .arg(what, QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }

    // Qt's options reach Qt: a platform that does not exist is Qt's complaint, not ours.
    void qtOptionsReachQt()
    {
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        program.start(QStringLiteral(KELVANE_PROGRAM),
                      {QStringLiteral("-platform"), QStringLiteral("nosuchplatform")});
        QVERIFY(program.waitForFinished(60000));
        // Qt may abort or exit with an error code when it finds no platform plugin; either outcome
        // counts as a failure to start.
        QVERIFY(program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0);
        const QByteArray err = program.readAllStandardError();
        QVERIFY2(err.contains("\"nosuchplatform\""), err.constData());
        // The program's own messages start with "kelvane:", so the missing prefix shows that the
        // complaint came from Qt.
        QVERIFY2(!err.startsWith("kelvane:"), err.constData());
    }

    void answers()
    {
        QVERIFY(helpText().startsWith(QLatin1String("Usage: kelvane")));
        QVERIFY(versionText().startsWith(QLatin1String("kelvane ")));
    }
};

// Runs the tests with a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
