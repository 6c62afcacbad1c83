// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "app/mNFOAbout.h"
#include "platform/errorbox.h"
#include "styles/mColorEditor.h"

TKelvaneWindows::TKelvaneWindows() = default;
TKelvaneWindows::TKelvaneWindows(TKelvaneWindows &&) noexcept = default;
TKelvaneWindows::~TKelvaneWindows() = default;

TKelvaneWindows startKelvane(const TKelvaneFolders &folders, const QString &file)
{
    TKelvaneWindows windows;
    windows.kelvane = std::make_unique<TKelvane>(folders);
    windows.about = std::make_unique<TNFOAbout>(windows.kelvane.get());
    windows.colorEditor = std::make_unique<TColorEditor>(windows.kelvane.get());
    windows.kelvane->setDialogs(windows.about.get(), windows.colorEditor.get());
    if (!file.isEmpty()) {
        TKelvane *kelvane = windows.kelvane.get();
        guarded(nullptr, [&] { kelvane->OpenDocument(file); });
    }
    return windows;
}
