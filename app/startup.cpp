// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "platform/filename.h"
#include "platform/gui/errorbox.h"
#include "platform/tempfolder.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace {

template <typename F>
QString tempFolderOrNone(F &&find)
{
    QString folder;
    guarded(nullptr, [&] { folder = find(); });
    return folder;
}

// Qt fills a gradient over many lines in parts on threads of its own, started by the first
// such fill: the scroll bars' in the window's first paint. One fill here starts them.
void startDrawingThreads()
{
    QImage image(16, 512, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient gradient(0, 0, 16, 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::gray);
    QPainter(&image).fillRect(image.rect(), gradient);
}

} // namespace

TFontStart::TFontStart()
{
    try {
        FThread = std::thread([this] {
            FcInit();
            FApplicationMade.wait();
            // No application when the start ended before it was made.
            const bool application
                = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
            if (application)
                TKelvane::prepareFonts();
            FFontsReady.count_down();
            if (application)
                startDrawingThreads();
        });
    } catch (const std::system_error &) {
        // No thread to be had: the window reads the configuration and registers its face
        // itself.
        FApplicationCounted = true;
        FApplicationMade.count_down();
        FFontsReady.count_down();
    }
}

TFontStart::~TFontStart()
{
    finish();
}

void TFontStart::applicationMade()
{
    if (!FApplicationCounted) {
        FApplicationCounted = true;
        FApplicationMade.count_down();
    }
}

void TFontStart::waitForFonts()
{
    FFontsReady.wait();
}

void TFontStart::finish()
{
    applicationMade();
    if (FThread.joinable())
        FThread.join();
}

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
