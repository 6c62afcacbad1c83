// SPDX-License-Identifier: GPL-3.0-or-later
#include "asuser.h"

#include "scratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves a QtTest function out of a root process into a child process of the same program running
// as nobody, and turns the way the child ends into a result for the calling macro.
// runTestAsNobody() first settles whether a child is needed and possible, then builds a scratch
// folder, hands it over and starts the child with this marker in its environment. The child
// reaches the same macro again, where the marker and its effective uid make it run the test body
// in place instead of starting another child. Exit state separates success from failure, while a
// skip has to be read from the output.
const char kMarker[] = "KELVANE_AS_NOBODY";
// Longer than any one test function should take, shorter than CTest's limit for the program.
constexpr int kInnerTimeoutMs = 300 * 1000;

struct TNobody
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// The text is stored as local 8-bit because the macro passes constData() to QSKIP and QFAIL; the
// byte array in the result keeps it alive until then.
TAsNobody result(TAsNobody::Outcome outcome, const QString &message = QString())
{
    return TAsNobody {outcome, message.toLocal8Bit()};
}

// Whether nobody may enter the folder, or read and run the file: nobody is neither its owner
// nor in its group unless the ids say so.
bool nobodyMay(const QString &path, const TNobody &nobody, mode_t user, mode_t group, mode_t others)
{
    struct stat st
    {
    };
    // A path that cannot be examined, such as a missing one, counts as not permitted.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // One class of bits decides, as in the kernel: an owner or group match returns at once, even
    // if the bits for others would grant more. For a folder of root's with mode 0700, the last
    // test is 0700 & S_IXOTH, which is 0, so nobody is refused.
    if (st.st_uid == nobody.uid)
        return (st.st_mode & user) == user;
    if (st.st_gid == nobody.gid)
        return (st.st_mode & group) == group;
    return (st.st_mode & others) == others;
}

// The first folder on the way to path that nobody cannot enter, or "".
QString blockedFolderOnTheWay(const QString &path, const TNobody &nobody)
{
    QStringList folders;
    // Starts at the parent of path, so path itself need not exist. Prepending puts the root first:
    // "/a/b/prog" gives "/", "/a", "/a/b", and the folder reported is the outermost one that
    // blocks.
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).path()) {
        folders.prepend(folder);
        if (folder == QLatin1String("/"))
            break;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!nobodyMay(folder, nobody, S_IXUSR, S_IXGRP, S_IXOTH))
            return folder;
    }
    return QString();
}

// Makes the folder and everything in it nobody's.
bool giveToNobody(const QString &folder, const TNobody &nobody)
{
    if (::chown(QFile::encodeName(folder).constData(), nobody.uid, nobody.gid) != 0)
        return false;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir() follows symbolic links, so links are excluded here: recursing through one would
        // change the owner of files outside the folder. They go to lchown() below, which changes
        // the link and not its target.
        const bool folder = entry.isDir() && !entry.isSymLink();
        if (folder && !giveToNobody(entry.filePath(), nobody))
            return false;
        if (!folder
            && ::lchown(QFile::encodeName(entry.filePath()).constData(), nobody.uid, nobody.gid)
                != 0)
            return false;
    }
    return true;
}

// Searches PATH first; an empty result means the tool was found nowhere.
QString findTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // runuser lives in /usr/sbin, which a root shell need not have on its path.
    return QStandardPaths::findExecutable(name,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// "function" or "function_row", as a folder name.
QString folderNameFor(const QString &function, const QString &row)
{
    QString name = function;
    if (!row.isEmpty())
        name += QLatin1Char('_') + row;
    // Replacing separators keeps the name a single folder level: function "saves" with row "a/b c"
    // becomes "saves_a_b_c".
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return name;
}

// The first line of QtTest's output that reports a skip, without its "SKIP   :" head.
QString skipLineOf(const QByteArray &output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Cuts at the first colon, the one that ends the head, so colons in the rest of the line,
        // as in "Class::function()", survive.
        if (line.startsWith(QLatin1String("SKIP")))
            return line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
    }
    return QString();
}

} // namespace

bool isRunningAsNobody()
{
    return qEnvironmentVariableIsSet(kMarker);
}

TAsNobody runTestAsNobody()
{
    // The marker is tested before the plain root check: a child that had kept root's uid would
    // otherwise start a child of its own, and so on without end.
    if (isRunningAsNobody()) {
        if (::geteuid() == 0)
            return result(TAsNobody::Failed,
                          QStringLiteral("the inner run meant for nobody runs as root"));
        return result(TAsNobody::RunHere);
    }
    if (::geteuid() != 0)
        return result(TAsNobody::RunHere);

    const passwd *account = ::getpwnam("nobody");
    if (!account)
        return result(TAsNobody::Skipped,
                      QStringLiteral("runs only as an unprivileged user: root ignores file "
                                     "permissions, and there is no user \"nobody\""));
    // Copies the ids at once, since getpwnam() returns static storage that a later call may
    // overwrite.
    const TNobody nobody {account->pw_uid, account->pw_gid};

    // runuser is looked up only when setpriv is missing, so a non-empty setpriv is enough to
    // choose the command line further down.
    const QString setpriv = findTool(QStringLiteral("setpriv"));
    const QString runuser = setpriv.isEmpty() ? findTool(QStringLiteral("runuser")) : QString();
    if (setpriv.isEmpty() && runuser.isEmpty())
        return result(TAsNobody::Skipped,
                      QStringLiteral("runs only as an unprivileged user: root ignores file "
                                     "permissions, and neither setpriv nor runuser is installed "
                                     "to run it as nobody"));

    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    // Without a data row the tag is null, which becomes an empty string here and leaves the row
    // out of both folder name and argument.
    const QString row = QString::fromLocal8Bit(QTest::currentDataTag());
    const QString program = QCoreApplication::applicationFilePath();
    const QString scratch
        = TScratch::folder(QStringLiteral("as-nobody/") + folderNameFor(function, row));

    for (const QString &path : {program, scratch + QStringLiteral("work")}) {
        const QString blocked = blockedFolderOnTheWay(path, nobody);
        if (!blocked.isEmpty())
            return result(TAsNobody::Skipped,
                          QStringLiteral("runs only as an unprivileged user: root ignores file "
                                         "permissions, and nobody cannot enter the folder \"%1\" "
                                         "on the way to \"%2\"")
                              .arg(blocked, path));
    }
    if (!nobodyMay(program, nobody, S_IRUSR | S_IXUSR, S_IRGRP | S_IXGRP, S_IROTH | S_IXOTH))
        return result(TAsNobody::Skipped,
                      QStringLiteral("runs only as an unprivileged user: root ignores file "
                                     "permissions, and nobody may not run \"%1\"")
                          .arg(program));

    const QString home = scratch + QStringLiteral("home");
    // mkpath() also creates the parents, so "home/.config" brings "home" into being.
    for (const QString &sub :
         {QStringLiteral("work"), QStringLiteral("home/.config"), QStringLiteral("home/.cache"),
          QStringLiteral("home/.local/share"), QStringLiteral("tmp"), QStringLiteral("runtime")}) {
        if (!QDir().mkpath(scratch + sub))
            return result(TAsNobody::Failed,
                          QStringLiteral("cannot make the folder %1").arg(scratch + sub));
    }
    ::chmod(QFile::encodeName(scratch + QStringLiteral("runtime")).constData(), 0700);
    // Comes after all folders are made: they are created by root, and one added later would stay
    // root's and be closed to nobody's writes.
    if (!giveToNobody(scratch, nobody))
        return result(TAsNobody::Failed,
                      QStringLiteral("cannot hand the folder %1 to nobody").arg(scratch));

    // Begins with the suite's own environment so that its other settings reach the child; the
    // entries replaced below would otherwise lead to folders of root's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), scratch + QStringLiteral("tmp"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch + QStringLiteral("runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));

    // Function "saves" with row "long name" gives "saves:long name". It travels as one list
    // element without a shell, so spaces need no quoting.
    QString testArgument = function;
    if (!row.isEmpty())
        testArgument += QLatin1Char(':') + row;
    QStringList arguments;
    QString runner;
    if (!setpriv.isEmpty()) {
        runner = setpriv;
        // Clearing the supplementary groups matters because root's groups could still grant access
        // that nobody lacks. The final "--" ends the runner's own options.
        arguments << QStringLiteral("--reuid=%1").arg(nobody.uid)
                  << QStringLiteral("--regid=%1").arg(nobody.gid)
                  << QStringLiteral("--clear-groups") << QStringLiteral("--");
    } else {
        runner = runuser;
        arguments << QStringLiteral("-u") << QStringLiteral("nobody") << QStringLiteral("--");
    }
    arguments << program << testArgument;

    QProcess inner;
    inner.setProcessEnvironment(environment);
    inner.setWorkingDirectory(scratch + QStringLiteral("work"));
    // Merged channels put error output into the failure message along with the test log.
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(runner, arguments);
    // Also false when the runner could not be started, so that case ends as Failed too.
    const bool finished = inner.waitForFinished(kInnerTimeoutMs);
    if (!finished)
        inner.kill();
    const QByteArray output = inner.readAll();
    const QString command = runner + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));

    // The order counts: exit status and exit code mean something only once the process has
    // finished, and the code only after a normal exit.
    if (!finished || inner.exitStatus() != QProcess::NormalExit || inner.exitCode() != 0)
        return result(
            TAsNobody::Failed,
            QStringLiteral("the run as nobody (%1) %2; its output:\n%3")
                .arg(command,
                     !finished ? QStringLiteral("did not end in time")
                         : inner.exitStatus() != QProcess::NormalExit
                         ? QStringLiteral("crashed")
                         : QStringLiteral("failed with exit code %1").arg(inner.exitCode()),
                     QString::fromLocal8Bit(output)));
    // QtTest exits with 0 for a skipped function as well, so without this look at the output a
    // skip would be reported as passed.
    const QString skipped = skipLineOf(output);
    if (!skipped.isEmpty())
        return result(TAsNobody::Skipped, QStringLiteral("as nobody: ") + skipped);
    return result(TAsNobody::Passed);
}
