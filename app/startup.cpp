// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "platform/errorbox.h"

std::unique_ptr<TKelvane> startKelvane(const TKelvaneFolders &folders, const QString &file)
{
    auto kelvane = std::make_unique<TKelvane>(folders);
    if (!file.isEmpty()) {
        TKelvane *window = kelvane.get();
        guarded(nullptr, [&] { window->OpenDocument(file); });
    }
    return kelvane;
}
