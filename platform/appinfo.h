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

// The maker's web site, scheme and host. The program has no site of its own: the host lies
// under the reserved ".example" domain, so the web commands and the About dialog name one
// place that cannot belong to anybody.
inline QString webSiteAddress()
{
    return QStringLiteral("https://ostreva.example");
}

// The address for support mail, shown in the About dialog.
inline QString supportMailAddress()
{
    return QStringLiteral("help@ostreva.example");
}

// The three pages of the Internet menu: the maker's home page, the program's page and the
// sponsor page.
inline QString homePageAddress()
{
    return webSiteAddress() + QStringLiteral("/");
}

inline QString programPageAddress()
{
    return webSiteAddress() + QStringLiteral("/?cat=projects.kelvane");
}

inline QString sponsorPageAddress()
{
    return webSiteAddress() + QStringLiteral("/programme/kelvane/us/sponsor.php");
}
