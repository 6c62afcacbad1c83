// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <optional>

#include "app/mKelvane.h"

#include <functional>
#include <latch>
#include <memory>
#include <thread>

// The fonts' start, on a thread of its own from the first moments of main. Fontconfig reads
// its configuration (close to half of what the start of an empty window costs) while Qt
// connects to the display; once the application is made and told so (applicationMade()),
// the window's fonts are prepared (TKelvane::prepareFonts()) while the window makes its first
// widgets. waitForFonts() returns once they are.
// The thread then has Qt start its drawing threads, which the window's first paint would
// otherwise start. finish() (and the destructor) waits for the thread: before the application
// goes.
class TFontStart
{
public:
    TFontStart();
    ~TFontStart();
    TFontStart(const TFontStart &) = delete;
    TFontStart &operator=(const TFontStart &) = delete;

    void applicationMade();
    void waitForFonts();
    void finish();

private:
    std::latch FApplicationMade {1};
    std::latch FFontsReady {1};
    bool FApplicationCounted = false;
    std::thread FThread;
};

// The private temporary folder for the font file and the instance counter (privateTempFolder()
// with the same arguments), or "" when no safe one can be had: that is shown once in the error
// box, and the program goes on without installing the font there, as the face from its own
// copy serves all the same.
QString startTempFolder(const QString &runtimeDir, const QString &fallbackBase);
// The same for this process: $XDG_RUNTIME_DIR, else below /tmp.
QString startTempFolder();

// Start-up up to the message loop: the main window (its creation steps run; its dialogs are
// made when first asked for), then the file named on the command line, if any. A file that
// cannot be read is reported and the start-up text stays. beforeFirstFont runs while the
// window is made, before it asks for its first font (TKelvane).
std::unique_ptr<TKelvane> startKelvane(const TKelvaneFolders &folders, const QString &file,
                                       std::optional<TEncodingChoice> encoding = std::nullopt,
                                       const std::function<void()> &beforeFirstFont = {});

// Shows the window centred on its screen at the size it took from the settings, or maximized
// when the settings say so; restored, it comes back centred at that size.
void showCentred(TKelvane &window);
