// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder that holds kelvane.ini, kelvanecolors.ini and its backup, with a trailing "/".
//
// The executable's own folder when this user may create and replace files in it and it is not
// a folder of programs shared by everyone (/usr/bin and its kin, which root may write): a build
// tree or a portable copy keeps everything beside the program. Otherwise (an installed program
// in /usr/bin) "<configHome>/kelvane/", so each user, root too, keeps settings in their own
// home; the folder and its missing parents are made with mode 0700, folders already there are
// left as they are.
//
// When that folder cannot be made (the config home is a file, or not writable), its path is
// returned all the same: reading then gives the defaults, as for a missing file, and the first
// write of a settings file reports the error naming the file. The program still starts and
// shows documents; a missing settings folder is no reason to refuse that.
//
// Names are in the form of platform/filename.h: folders whose names are not UTF-8 work.
QString settingsFolder(const QString &executableFolder, const QString &configHome);

// The same with the decision already taken: whether the executable folder is used. Lets tests
// reach the config home branch as root, for whom every folder is writable.
QString settingsFolder(const QString &executableFolder, const QString &configHome,
                       bool executableFolderWritable);

// The same for this process: the folder of the running executable, and $XDG_CONFIG_HOME when it
// is an absolute path, else "$HOME/.config".
QString settingsFolder();

// Whether the folder is one of the system's folders of installed programs (/usr/bin,
// /usr/local/bin, /bin, ...; compared by real path).
bool isSharedProgramFolder(const QString &folder);

// Whether this user may create, rename and remove files in the folder.
bool isWritableFolder(const QString &folder);
