// SPDX-License-Identifier: GPL-3.0-or-later
#include "child.h"

#include "xwatch.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs one child process and reads its memory, processor time and output volume from outside.
// After start() forks, the pid selects the /proc files to read, and running() or kill() collects
// the ended child, filling in its status and resource usage. Collecting happens once: FExited then
// stops further waits and signals, as the system may reuse the pid. A child still uncollected at
// destruction is killed.
TChild::~TChild()
{
    if (FPid > 0 && !FExited)
        kill();
}

bool TChild::start(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, const std::string &logFile,
                   std::string &error)
{
    // Everything the child needs is prepared before fork(), so the child only calls
    // async-signal-safe functions.
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char **entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        bool replaced = false;
        for (const std::string &extra : environment) {
            const std::size_t equals = extra.find('=');
            // Compares the name with its "=": for "HOME=/tmp" the five characters "HOME=" must
            // match, so an inherited "HOMEPAGE=x" stays.
            replaced = replaced || current.compare(0, equals + 1, extra, 0, equals + 1) == 0;
        }
        if (!replaced)
            envStrings.push_back(current);
    }
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char *> envp;
    // Pointers are taken only now that envStrings is complete, since growing it could move the
    // strings.
    for (std::string &entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Close-on-exec drops this descriptor in the program; the copies dup2 makes at 1 and 2 stay
    // open.
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) {
        error = "cannot create \"" + logFile + "\": " + std::strerror(errno);
        return false;
    }
    FPid = fork();
    if (FPid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails, after start() may already have reported success; the raw
        // status is then 127 * 256 = 32512.
        _exit(127);
    }
    ::close(log);
    if (FPid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        return false;
    }
    FExited = false;
    return true;
}

bool TChild::running()
{
    if (FPid <= 0 || FExited)
        return false;
    // WNOHANG gives 0 while the child lives, so this never blocks.
    const pid_t done = wait4(FPid, &FStatus, WNOHANG, &FUsage);
    if (done == FPid)
        FExited = true;
    return !FExited;
}

bool TChild::waitForExit(std::int64_t deadline)
{
    // Checked before the deadline, so a child that has already ended counts even when time is up.
    while (running()) {
        if (nowNs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TChild::kill()
{
    if (FPid <= 0 || FExited)
        return;
    ::kill(FPid, SIGKILL);
    if (wait4(FPid, &FStatus, 0, &FUsage) == FPid)
        FExited = true;
}

long TChild::peakResidentKiB() const
{
    std::ifstream status("/proc/" + std::to_string(FPid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Skips the six characters of the label; "VmHWM: 5120 kB" gives 5120, as strtol stops at
        // the unit.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::int64_t TChild::busyNs() const
{
    // Every thread of the process: work handed to worker threads is work still to wait for.
    // A thread that has ended keeps what it was last seen to have done.
    std::error_code error;
    bool any = false;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(FPid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        std::int64_t running = 0, waiting = 0;
        if (schedstat >> running >> waiting) {
            // The kernel's counters are running totals, so each reading replaces the last. If
            // threads stand at 5 and 3 ms and the second ends, the sum stays 8 instead of falling.
            FTaskBusy[task.path().filename().string()] = running + waiting;
            any = true;
        }
    }
    // With no thread readable the process is gone, and the remembered times are not reported.
    if (!any)
        return -1;
    std::int64_t busy = 0;
    for (const auto &[task, ns] : FTaskBusy)
        busy += ns;
    return busy;
}

std::int64_t TChild::writtenBytes() const
{
    std::ifstream io("/proc/" + std::to_string(FPid) + "/io");
    std::string line;
    while (std::getline(io, line)) {
        if (line.rfind("wchar:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}
