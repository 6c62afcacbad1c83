// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList() << int(TCommandLine::Run) << QString();
        QTest::newRow("file") << QStringList { "a.nfo" } << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("second ignored") << QStringList { "a.nfo", "b.nfo" }
                                        << int(TCommandLine::Run) << "a.nfo";
        QTest::newRow("relative path kept") << QStringList { "../x/a.nfo" }
                                            << int(TCommandLine::Run) << "../x/a.nfo";
        QTest::newRow("help") << QStringList { "--help" } << int(TCommandLine::Help) << QString();
        QTest::newRow("-h") << QStringList { "-h" } << int(TCommandLine::Help) << QString();
        QTest::newRow("version") << QStringList { "--version" } << int(TCommandLine::Version)
                                 << QString();
        QTest::newRow("unknown option") << QStringList { "--bogus" } << int(TCommandLine::Error)
                                        << QString();
        QTest::newRow("dash file after --") << QStringList { "--", "-art.nfo" }
                                            << int(TCommandLine::Run) << "-art.nfo";
        QTest::newRow("-- alone") << QStringList { "--" } << int(TCommandLine::Run) << QString();
        QTest::newRow("lone dash is a name") << QStringList { "-" } << int(TCommandLine::Run)
                                             << "-";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, file);
        const TCommandLine result = parseCommandLine(arguments);
        QCOMPARE(int(result.action), action);
        QCOMPARE(result.file, file);
        if (action == TCommandLine::Error)
            QVERIFY(result.error.contains(arguments.first()));
    }

    void answers()
    {
        QVERIFY(helpText().startsWith(QLatin1String("Usage: kelvane")));
        QVERIFY(versionText().startsWith(QLatin1String("kelvane ")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
