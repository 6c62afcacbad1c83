// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfixture.h"

#include "common/scratch.h"
#include "document/document.h"
#include "platform/gui/dialogseams.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

void TWindowFixture::makeFolders(const QByteArray &settings)
{
    FProgram = TScratch::folder(QStringLiteral("program"));
    FTemp = TScratch::folder(QStringLiteral("temp"));
    // Null and empty differ: the default argument writes no kelvane.ini, while a text of "" writes
    // an empty one.
    if (!settings.isNull())
        TScratch::writeFile(settingsFile(), settings);
}

std::unique_ptr<TKelvane> TWindowFixture::makeWindow()
{
    if (FProgram.isEmpty())
        makeFolders();
    return std::make_unique<TKelvane>(folders());
}

bool TWindowFixture::showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void TWindowFixture::closeWindow()
{
    if (!FWindow)
        return;
    FWindow->document()->clear();
    FWindow.reset();
}

void verifyNoAnswerLeft()
{
    // Counted before clear() empties the queue and compared after it, because a failing QCOMPARE
    // returns at once.
    const qsizetype left = TDialogSeams::pendingAnswers();
    TDialogSeams::clear();
    QCOMPARE(left, 0);
}

QStringList shownDialogs()
{
    QStringList names;
    const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
    for (const TDialogSeams::TShown &dialog : shown)
        names << dialog.objectName;
    return names;
}

std::shared_ptr<bool> whenShown(std::function<QWidget *()> find,
                                std::function<void(QWidget *)> answer)
{
    auto done = std::make_shared<bool>(false);
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    // The function is shared so that it can pass itself to the next timer; it thereby holds
    // itself, and each ending sets it to null to break that cycle.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        if (QWidget *widget = find()) {
            answer(widget);
            *done = true;
            *poll = nullptr;
            return;
        }
        // Checked after find(), so a widget that is there on the last poll is still answered.
        if (deadline->hasExpired()) {
            *poll = nullptr;
            qWarning("nothing was shown to answer");
            return;
        }
        QTimer::singleShot(10, qApp, *poll);
    };
    // The first look comes from the event loop, so the caller can go on to an exec() that blocks;
    // the loop inside it then runs the timers.
    QTimer::singleShot(0, qApp, *poll);
    return done;
}

std::shared_ptr<bool> whenMenuShown(std::function<void(QMenu *)> act)
{
    return whenShown(
        []() -> QWidget * {
            // Another kind of popup, such as the list of a combo box, casts to null, and the
            // polling goes on.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible() ? menu : nullptr;
        },
        [act](QWidget *menu) { act(static_cast<QMenu *>(menu)); });
}

QWidget *activeModal()
{
    return QApplication::activeModalWidget();
}
