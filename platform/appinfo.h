// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The application title: task bar, save prompt and error boxes all show it.
inline QString applicationTitle()
{
    return QStringLiteral("Ostreva Kelvane");
}

inline QString applicationVersion()
{
    return QStringLiteral(KELVANE_VERSION);
}

// The maker's home page.
inline QString webSiteAddress() { return QStringLiteral("https://ostreva.example"); }
