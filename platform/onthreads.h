// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// Runs work(part) for the parts 0 .. parts - 1, the first on this thread and each other on a
// thread of its own; an exception of one is thrown again here once all have ended.
template <typename Work>
void onThreads(std::size_t parts, Work work)
{
    std::vector<std::exception_ptr> failures(parts);
    auto guarded = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(guarded, part);
    guarded(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
