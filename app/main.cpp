// SPDX-License-Identifier: GPL-3.0-or-later
// The program's executable: a launcher that starts reading Fontconfig's configuration, then
// loads the program's module and runs it.
//
// Before a Qt program's main runs, the dynamic linker loads and binds Qt's libraries, a good
// third of what a start costs; Fontconfig's configuration is another third, read when the
// first font is asked for. This executable links neither Qt nor the program, so the
// configuration is read on a thread of its own while the module (kelvane.so, with everything
// else) and Qt's libraries are loaded, and the window, which waits for it before its first
// font, rarely has to.
#include "app/programentry.h"

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

std::thread fontConfigThread;

void waitForFontConfig()
{
    if (fontConfigThread.joinable())
        fontConfigThread.join();
}

// The module's place is fixed relative to the executable's own (the same below the build folder
// as once installed), so neither the current folder nor the environment can choose what is
// loaded.
std::string moduleFileName()
{
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length >= ssize_t(sizeof exe))
        return {};
    const std::string path(exe, std::size_t(length));
    return path.substr(0, path.rfind('/') + 1) + KELVANE_MODULE;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        fontConfigThread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread to be had: Qt reads the configuration when it first needs it.
    }

    const std::string module = moduleFileName();
    void *handle = module.empty() ? nullptr : dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    const auto entry
        = handle ? reinterpret_cast<TProgramEntry>(dlsym(handle, KELVANE_PROGRAM_ENTRY)) : nullptr;
    if (!entry) {
        const char *why = dlerror();
        std::fprintf(stderr, "kelvane: cannot load the program's module %s: %s\n",
                     module.empty() ? KELVANE_MODULE : module.c_str(),
                     why ? why : "the program's own file cannot be found");
        waitForFontConfig();
        return 1;
    }
    const int exitCode = entry(argc, argv, &waitForFontConfig);
    waitForFontConfig();
    return exitCode;
}
