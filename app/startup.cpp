// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "platform/filename.h"
#include "platform/gui/errorbox.h"
#include "platform/tempfolder.h"

#include <QScreen>
#include <QStyle>

namespace {

template <typename F>
QString tempFolderOrNone(F &&find)
{
    QString folder;
    guarded(nullptr, [&] { folder = find(); });
    return folder;
}

} // namespace

QString startTempFolder(const QString &runtimeDir, const QString &fallbackBase)
{
    return tempFolderOrNone([&] { return privateTempFolder(runtimeDir, fallbackBase); });
}

QString startTempFolder()
{
    return tempFolderOrNone([] { return privateTempFolder(); });
}

std::unique_ptr<TKelvane> startKelvane(const TKelvaneFolders &folders, const QString &file,
                                       std::optional<TEncodingChoice> encoding,
                                       const std::function<void()> &beforeFirstFont)
{
    auto kelvane = std::make_unique<TKelvane>(folders, nullptr, beforeFirstFont);
    kelvane->setEncodingChoice(encoding);
    if (!file.isEmpty()) {
        TKelvane *window = kelvane.get();
        // A relative name is the file in the folder the program started in; the recent list
        // keeps it whole, to be found from anywhere.
        guarded(nullptr, [&] { window->OpenDocument(absoluteFileName(file)); });
    }
    return kelvane;
}

void showCentred(TKelvane &window)
{
    // A maximized window keeps this as the place it is restored to.
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
}
