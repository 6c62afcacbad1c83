// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// A program started for one measurement, observed through /proc and ended by the harness.
class TChild
{
public:
    TChild() = default;
    ~TChild();
    TChild(const TChild &) = delete;
    TChild &operator=(const TChild &) = delete;

    // Starts the program with its output going to logFile and the extra environment entries
    // ("NAME=value") set. False with a reason when it could not be started.
    bool start(const std::vector<std::string> &arguments,
               const std::vector<std::string> &environment, const std::string &logFile,
               std::string &error);
    pid_t pid() const { return FPid; }

    bool running();
    // Waits up to the deadline for the program to end; true when it did.
    bool waitForExit(std::int64_t deadline);
    // Ends it at once (when it would not close) and collects it.
    void kill();

    // Peak resident memory so far (VmHWM), in KiB; -1 when unreadable.
    long peakResidentKiB() const;
    // Time the process's threads spent running or waiting to run, in nanoseconds: it rises
    // at least at the rate of the wall clock while a thread has work, even on a crowded
    // machine.
    std::int64_t busyNs() const;
    // Bytes the process has handed to write calls so far (wchar); -1 when unreadable.
    std::int64_t writtenBytes() const;
    // After the end: peak resident memory from the kernel's accounting, in KiB.
    long finalPeakKiB() const { return FExited ? FUsage.ru_maxrss : -1; }
    int exitStatus() const { return FStatus; }

private:
    pid_t FPid = -1;
    bool FExited = false;
    int FStatus = 0;
    rusage FUsage {};
    mutable std::map<std::string, std::int64_t> FTaskBusy; // by thread id
};
