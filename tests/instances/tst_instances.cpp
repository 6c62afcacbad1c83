// SPDX-License-Identifier: GPL-3.0-or-later
// Instances take turns at their counter: while one holds the counter's lock, another's counter
// step waits, and goes on as soon as the lock is let go. And a few instances against one
// private temporary folder, started and closed at nearly the same moment: each must draw the
// display face, every one is counted, and once the last one has closed, none of the program's
// files may be left behind.
//
// The processes are this test program run again in its instance or counter-step mode (see
// main() below).
#include "app/mKelvane.h"
#include "common/scratch.h"
#include "displayfont/nfofont.h"
#include "instanceprobe.h"
#include "platform/gui/dialogseams.h"
#include "settings/profile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The instance mode: the folder of the cycle, where the instance meets the others (its marks
// and its report) and finds the shared program and temporary folders.
const char kCycleFolder[] = "KELVANE_TEST_INSTANCE_CYCLE";
const char kInstanceName[] = "KELVANE_TEST_INSTANCE_NAME";
// The counter-step mode: the temporary folder, and "in" (an instance starts) or "out" (one
// closes).
const char kStepFolder[] = "KELVANE_TEST_COUNTER_FOLDER";
const char kStep[] = "KELVANE_TEST_COUNTER_STEP";

const QString kFontName = QStringLiteral("nfofont.tmp");
const QString kCounterName = QStringLiteral("nfoinst.tmp");

constexpr int kCycles = 2;
constexpr int kInstancesPerCycle = 4;
constexpr int kWaitMs = 120 * 1000;
// How long the test holds the counter's lock once a counter step waits for it, and the time
// after which a look at it is taken as stalled: both well below the few seconds after which
// the step goes on without the lock.
constexpr int kLookMs = 300;
constexpr int kStalledMs = 2000;

void touch(const QString &path)
{
    TScratch::writeFile(path, QByteArray());
}

// Waits for the file, polling often: the instances are to act at nearly the same moment.
bool waitForFile(const QString &path)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(500);
    }
    return true;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

// One instance: waits for the go, starts a main window on the shared folders, checks that it
// draws the display face, waits for the word to close, closes it, and reports.
int runInstance()
{
    const QString cycle = qEnvironmentVariable(kCycleFolder);
    const QString name = qEnvironmentVariable(kInstanceName);
    const TKelvaneFolders folders {cycle + QStringLiteral("../program/"),
                                   cycle + QStringLiteral("../temp/")};
    touch(cycle + QStringLiteral("launched-") + name);
    if (!waitForFile(cycle + QStringLiteral("start")))
        return 3;

    // An error box would otherwise wait for a user.
    for (int i = 0; i < 4; ++i)
        TDialogSeams::queueAnswer(QMessageBox::Ok);
    auto window = std::make_unique<TKelvane>(folders);
    QString report = TInstanceProbe::checkFaceIsDrawn(*window);
    if (report.isEmpty())
        report = QStringLiteral("drawn");
    touch(cycle + QStringLiteral("ready-") + name);
    if (!waitForFile(cycle + QStringLiteral("close")))
        return 3;
    window->close();
    for (const TDialogSeams::TShown &box : TDialogSeams::takeShown())
        report += QStringLiteral("\nerror box: ") + box.text;
    TScratch::writeFile(cycle + QStringLiteral("report-") + name, report.toUtf8());
    return 0;
}

// One counter step of an instance, through the program's own calls, and nothing else.
int runCounterStep()
{
    const QString temp = qEnvironmentVariable(kStepFolder);
    const QString fontFile = temp + kFontName;
    const QString counterFile = temp + kCounterName;
    try {
        if (qEnvironmentVariable(kStep) == QLatin1String("in")) {
            bool counted = false;
            installNfoFont(fontFile, counterFile, QStringLiteral("NFOFONT"), counted);
        } else {
            QString failure;
            releaseNfoFont(fontFile, counterFile, failure);
        }
    } catch (const std::exception &error) {
        qWarning("the counter step failed: %s", error.what());
        return 2;
    }
    return 0;
}

// Whether the process has the folder open. The counter lock is taken on the folder, and
// nothing else in a counter step opens it: while the test holds the lock, an open folder means
// the step is waiting for it.
bool hasFolderOpen(qint64 pid, const QString &folder)
{
    const QString target = QFileInfo(folder).canonicalFilePath();
    QDirIterator it(QStringLiteral("/proc/%1/fd").arg(pid), QDir::AllEntries | QDir::System);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).symLinkTarget() == target)
            return true;
    }
    return false;
}

} // namespace

class TestInstances : public QObject
{
    Q_OBJECT

private slots:
    // The test takes the counter's lock the way an instance does (an exclusive flock on the
    // temporary folder) and starts an instance's counter step in a process of its own. Once
    // the step has reached the lock, the counter stays as it was while the test holds it; when
    // the lock is let go, the step's count arrives.
    void counterStepWaitsForTheLock_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("before"); // instances counted
        QTest::addColumn<int>("after");

        QTest::newRow("an instance starts") << "in" << 1 << 2;
        QTest::newRow("an instance closes") << "out" << 2 << 1;
    }
    void counterStepWaitsForTheLock()
    {
        QFETCH(QString, step);
        QFETCH(int, before);
        QFETCH(int, after);
        const auto counter = [](int count) {
            return QByteArray("[InstanceCount]\r\nInstances=") + QByteArray::number(count)
                + QByteArray("\r\n");
        };
        // A machine stalled for seconds while the test looks lets the step give up waiting
        // (as it does after a few seconds): such a look proves nothing and is made again.
        for (int attempt = 1;; ++attempt) {
            const QString temp = TScratch::folder(QStringLiteral("temp"));
            QVERIFY(::chmod(QFile::encodeName(temp).constData(), 0700) == 0);
            const QString counterFile = temp + kCounterName;
            TScratch::writeFile(counterFile, counter(before));

            // Close-on-exec: a copy of this descriptor in the child would hold the lock on.
            const int held
                = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(held >= 0);
            QVERIFY(::flock(held, LOCK_EX | LOCK_NB) == 0);

            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kStepFolder), temp);
            environment.insert(QString::fromLatin1(kStep), step);
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(process.waitForStarted());

            // However long the child takes to get there, it reaches the lock.
            const QDeadlineTimer deadline(kWaitMs);
            while (!hasFolderOpen(process.processId(), temp)) {
                if (process.waitForFinished(1) || deadline.hasExpired()) {
                    ::close(held);
                    QFAIL(qPrintable(QStringLiteral("the counter step never reached the lock:\n")
                                     + QString::fromLocal8Bit(process.readAll())));
                }
            }
            // While the lock is held the counter stays as it was, looked at for a while: a step
            // that did not wait would have counted within it.
            QElapsedTimer looked;
            looked.start();
            bool unchanged = true;
            while (unchanged && !looked.hasExpired(kLookMs)) {
                unchanged = TScratch::readFile(counterFile) == counter(before);
                QThread::usleep(1000);
            }
            const bool stillThere = hasFolderOpen(process.processId(), temp);
            const bool stalled = looked.elapsed() > kStalledMs;
            ::close(held);

            QVERIFY(process.waitForFinished(kWaitMs));
            const QString output = QString::fromLocal8Bit(process.readAll());
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                     qPrintable(output));
            if (stalled && attempt < 3)
                continue;
            QVERIFY2(unchanged, "the counter changed while the test held the lock");
            QVERIFY2(stillThere, "the counter step stopped waiting while the test held the lock");
            // Let go, the count arrives.
            QCOMPARE(TScratch::readFile(counterFile), counter(after));
            break;
        }
    }

    void manyInstancesStartAndCloseTogether()
    {
        const QString program = TScratch::folder(QStringLiteral("program"));
        const QString temp = TScratch::folder(QStringLiteral("temp"));
        QVERIFY(::chmod(QFile::encodeName(temp).constData(), 0700) == 0);

        const QString counterFile = temp + kCounterName;
        const auto count = [&counterFile] {
            return TProfile(counterFile).ReadInteger("InstanceCount", "Instances", 0);
        };
        int lostUpdates = 0; // counts missing while every instance runs
        int cyclesWithLeftovers = 0;
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            const QString folder = TScratch::folder(QStringLiteral("cycle%1").arg(cycle));
            const int before = count(); // what an earlier cycle left
            std::vector<std::unique_ptr<QProcess>> instances;
            for (int i = 0; i < kInstancesPerCycle; ++i) {
                auto process = std::make_unique<QProcess>();
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QString::fromLatin1(kCycleFolder), folder);
                environment.insert(QString::fromLatin1(kInstanceName), QString::number(i));
                process->setProcessEnvironment(environment);
                process->setProcessChannelMode(QProcess::MergedChannels);
                process->start(QCoreApplication::applicationFilePath(), {});
                QVERIFY(process->waitForStarted());
                instances.push_back(std::move(process));
            }
            // Started together once every process is up, closed together once every window is.
            int running = 0;
            for (const QString &mark : {QStringLiteral("launched-"), QStringLiteral("ready-")}) {
                for (int i = 0; i < kInstancesPerCycle; ++i)
                    QVERIFY2(waitForFile(folder + mark + QString::number(i)),
                             qPrintable(QStringLiteral("instance %1 of cycle %2 never got to %3")
                                            .arg(i)
                                            .arg(cycle)
                                            .arg(mark)));
                if (mark == QLatin1String("ready-"))
                    running = count(); // every instance has counted itself by now
                touch(folder
                      + (mark == QLatin1String("ready-") ? QStringLiteral("close")
                                                         : QStringLiteral("start")));
            }
            for (int i = 0; i < kInstancesPerCycle; ++i) {
                QProcess &process = *instances[i];
                QVERIFY(process.waitForFinished(kWaitMs));
                const QString output = QString::fromLocal8Bit(process.readAll());
                QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                         qPrintable(QStringLiteral("instance %1 of cycle %2 failed:\n%3")
                                        .arg(i)
                                        .arg(cycle)
                                        .arg(output)));
                const QString report = QString::fromUtf8(
                    TScratch::readFile(folder + QStringLiteral("report-%1").arg(i)));
                QVERIFY2(report == QLatin1String("drawn"),
                         qPrintable(QStringLiteral("instance %1 of cycle %2: %3")
                                        .arg(i)
                                        .arg(cycle)
                                        .arg(report)));
            }

            // The last one to close took the program's files with it.
            const QStringList left = entries(temp);
            lostUpdates += before + kInstancesPerCycle - running;
            if (!left.isEmpty())
                ++cyclesWithLeftovers;
            if (running != before + kInstancesPerCycle || !left.isEmpty())
                qWarning("cycle %d: the counter held %d before, %d with %d instances running, "
                         "%d after; left: %s",
                         cycle, before, running, kInstancesPerCycle, count(),
                         qPrintable(left.join(QStringLiteral(", "))));
        }
        qInfo("%d cycles of %d instances: %d counts lost, %d cycles left files", kCycles,
              kInstancesPerCycle, lostUpdates, cyclesWithLeftovers);
        QCOMPARE(lostUpdates, 0);
        QCOMPARE(cyclesWithLeftovers, 0);
    }
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kCycleFolder))
        return runInstance();
    if (qEnvironmentVariableIsSet(kStepFolder))
        return runCounterStep();
    TestInstances test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instances.moc"
