// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QTest>

// Root ignores file permissions, and the tests run as root in CI: a test of a write-protected
// file or folder would pass there without testing anything. KELVANE_RUN_AS_NOBODY(), as the
// first statement of a QtTest test function, makes that function run as the unprivileged
// user "nobody" whenever the suite runs as root:
//
//   void saveRefusesAProtectedFile()
//   {
//       KELVANE_RUN_AS_NOBODY();
//       ... the test, which now runs as nobody (or as the user who started the suite) ...
//   }
//
// - Not root: does nothing; the test runs in this process as this user.
// - Root: runs this very test program once more with the one function (and its current data
//   row, "function:row") as argument, through
//       setpriv --reuid=<nobody> --regid=<nobody's group> --clear-groups
//   (or "runuser -u nobody" where setpriv is missing). The inner run is marked by the
//   environment variable KELVANE_AS_NOBODY=1, and gets a fresh scratch folder of its own
//   ("as-nobody/<function>[_<row>]/" below the current folder) owned by nobody: it works in
//   its "work" folder, and HOME, TMPDIR, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_CACHE_HOME and
//   XDG_DATA_HOME point into it. The test function then ends in this process: it passes when
//   the inner run passed, is skipped when the inner run skipped, and fails with the inner
//   run's output otherwise. Its init() and cleanup() run in both processes, its
//   initTestCase() and cleanupTestCase() in the inner run too.
// - Skipped with a message that says why when the test cannot run as nobody: neither setpriv
//   nor runuser exists, there is no user "nobody", or a folder on the way to the test program
//   or to the scratch folder cannot be entered by nobody.
#define KELVANE_RUN_AS_NOBODY()                                                                    \
    do {                                                                                           \
        const TAsNobody kelvaneAsNobody_ = runTestAsNobody();                                      \
        switch (kelvaneAsNobody_.outcome) {                                                        \
        case TAsNobody::RunHere:                                                                   \
            break;                                                                                 \
        case TAsNobody::Passed:                                                                    \
            return;                                                                                \
        case TAsNobody::Skipped:                                                                   \
            QSKIP(kelvaneAsNobody_.message.constData());                                           \
        case TAsNobody::Failed:                                                                    \
            QFAIL(kelvaneAsNobody_.message.constData());                                           \
        }                                                                                          \
    } while (false)

// What became of the current test function: it runs here, or it ran as nobody with that
// result. message says why it was skipped, or holds the inner run's output when it failed.
struct TAsNobody
{
    enum Outcome { RunHere, Passed, Skipped, Failed };
    Outcome outcome = RunHere;
    QByteArray message;
};

// The work of KELVANE_RUN_AS_NOBODY() for QTest::currentTestFunction() and
// QTest::currentDataTag(); runs the inner run to its end when it decides on one.
TAsNobody runTestAsNobody();

// True inside the inner run as nobody.
bool isRunningAsNobody();
