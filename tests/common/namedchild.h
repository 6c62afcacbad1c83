// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

// The child of that object name and type, found the way a test looks for a control of the
// window by its name; a warning names what is missing.
template <typename T = QWidget>
T *namedChild(const QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// Triggers the action of that object name, as its menu item or tool button would; a missing
// one fails the test.
inline void trigger(const QObject &parent, const char *action)
{
    QAction *found = namedChild<QAction>(&parent, QLatin1String(action));
    QVERIFY2(found, action);
    found->trigger();
}
