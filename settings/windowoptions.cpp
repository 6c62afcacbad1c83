// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowoptions.h"

#include "profile.h"

#include <algorithm>

namespace {

const QByteArray Section = QByteArrayLiteral("Options");

} // namespace

TWindowOptions readWindowOptions(const QString &settingsFile)
{
    const TProfile ini(settingsFile);
    const TWindowOptions defaults;
    TWindowOptions options;
    options.width = ini.ReadInteger(Section, "Width", defaults.width);
    options.height = ini.ReadInteger(Section, "Height", defaults.height);
    options.maximized = ini.ReadBool(Section, "Maximized", defaults.maximized);
    options.lastStyle = ini.ReadInteger(Section, "LastStyle", defaults.lastStyle);
    options.invert = ini.ReadBool(Section, "Invert", defaults.invert);
    options.readOnly = ini.ReadBool(Section, "ReadOnly", defaults.readOnly);
    options.zoom
        = std::clamp(ini.ReadInteger(Section, "Zoom", defaults.zoom), 1, TWindowOptions::kMaxZoom);
    return options;
}

void writeWindowOptions(const QString &settingsFile, const TWindowOptions &options)
{
    TProfile ini(settingsFile);
    ini.WriteInteger(Section, "LastStyle", options.lastStyle);
    ini.WriteBool(Section, "Invert", options.invert);
    ini.WriteBool(Section, "ReadOnly", options.readOnly);
    ini.WriteBool(Section, "Maximized", options.maximized);
    if (!options.maximized) {
        ini.WriteInteger(Section, "Width", options.width);
        ini.WriteInteger(Section, "Height", options.height);
    }
    // No stored value holds a line break, so this default tells a missing key.
    const QByteArray missing = QByteArrayLiteral("\n");
    if (options.zoom != 1 || ini.ReadString(Section, "Zoom", missing) != missing)
        ini.WriteInteger(Section, "Zoom", options.zoom);
}
