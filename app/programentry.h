// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own entry in its module (programentry.cpp), which the launcher (main.cpp) loads
// and calls with its command line. waitForFontConfig returns once Fontconfig's configuration is
// read: the launcher started reading it before it loaded the module.
extern "C" {
using TProgramEntry = int (*)(int argc, char **argv, void (*waitForFontConfig)());
__attribute__((visibility("default"))) int kelvane_program_main(int argc, char **argv,
                                                                void (*waitForFontConfig)());
}

// The entry's name, to look it up in the loaded module.
#define KELVANE_PROGRAM_ENTRY "kelvane_program_main"
