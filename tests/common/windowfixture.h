// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mKelvane.h"
#include "common/namedchild.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

// The main window of a test of the windows, over scratch folders. A test class takes it as a
// second base (after QObject) and makes its windows through it:
//
//     class TestX : public QObject, public TWindowFixture
//
// Closing a window whose document has unsaved changes asks a question; closeWindow() first
// leaves nothing to save.
class TWindowFixture
{
protected:
    // Fresh scratch folders "program" (kelvane.ini and the style files) and "temp"; a
    // settings text, when given, is written to kelvane.ini.
    void makeFolders(const QByteArray &settings = QByteArray());
    TKelvaneFolders folders() const { return TKelvaneFolders {FProgram, FTemp}; }
    QString settingsFile() const { return FProgram + QStringLiteral("kelvane.ini"); }
    // A window over the folders, which makeFolders() makes first when there are none yet.
    std::unique_ptr<TKelvane> makeWindow();

    // The control of that name and type in FWindow, or in window.
    template <typename T = QWidget>
    T *child(const QString &name) const
    {
        return namedChild<T>(FWindow.get(), name);
    }
    template <typename T = QWidget>
    static T *child(const TKelvane &window, const char *name)
    {
        return namedChild<T>(&window, QLatin1String(name));
    }

    // Shows FWindow and makes it the active window; false when it did not become active.
    bool showActive() { return showActive(*FWindow); }
    static bool showActive(QWidget &window);
    // FWindow goes, its document emptied first so that closing asks nothing.
    void closeWindow();

    QString FProgram;
    QString FTemp;
    std::unique_ptr<TKelvane> FWindow;
};

// Fails the test when an answer queued at the dialog seams was never asked for; the seams are
// cleared either way.
void verifyNoAnswerLeft();

// The object names of the dialogs answered through the dialog seams since the last call.
QStringList shownDialogs();

// Polls the event loop (up to five seconds) until find gives a widget, then runs answer on it,
// so that a test can answer a popup or a modal dialog whose exec() blocks. The flag tells
// whether it was answered.
std::shared_ptr<bool> whenShown(std::function<QWidget *()> find,
                                std::function<void(QWidget *)> answer);
// The same for the active popup menu, once it is visible.
std::shared_ptr<bool> whenMenuShown(std::function<void(QMenu *)> act);
// The active modal dialog, if any.
QWidget *activeModal();
// The same as whenShown for the active modal dialog of that type.
template <typename T>
std::shared_ptr<bool> whenModalShown(std::function<void(T *)> answer)
{
    return whenShown([] { return static_cast<QWidget *>(qobject_cast<T *>(activeModal())); },
                     [answer](QWidget *dialog) { answer(static_cast<T *>(dialog)); });
}
