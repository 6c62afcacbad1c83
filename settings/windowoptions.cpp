// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowoptions.h"

#include "profile.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

const QByteArray kOptionsSection = QByteArrayLiteral("Options");

// When a key is written.
enum class TWrite {
    Always,
    Unmaximized, // a maximized window keeps the size of an earlier run
    Used, // only when not the default, or when the file has the key already
};

// One key of the section: the field it holds (a number or a flag), the range a number read is
// brought into, and when it is written. The default is the field's in TWindowOptions.
struct TOptionKey
{
    const char *key;
    int TWindowOptions::*number;
    bool TWindowOptions::*flag;
    int min;
    int max;
    TWrite write;
};

// In the order of writing.
constexpr std::array<TOptionKey, 8> kKeys = {{
    {"LastStyle", &TWindowOptions::lastStyle, nullptr, INT_MIN, INT_MAX, TWrite::Always},
    {"Invert", nullptr, &TWindowOptions::invert, 0, 0, TWrite::Always},
    {"ReadOnly", nullptr, &TWindowOptions::readOnly, 0, 0, TWrite::Always},
    {"Maximized", nullptr, &TWindowOptions::maximized, 0, 0, TWrite::Always},
    {"Width", &TWindowOptions::width, nullptr, INT_MIN, INT_MAX, TWrite::Unmaximized},
    {"Height", &TWindowOptions::height, nullptr, INT_MIN, INT_MAX, TWrite::Unmaximized},
    {"Zoom", &TWindowOptions::zoom, nullptr, 1, TWindowOptions::kMaxZoom, TWrite::Used},
    {"FitOnOpen", nullptr, &TWindowOptions::fitOnOpen, 0, 0, TWrite::Used},
}};

} // namespace

TWindowOptions readWindowOptions(const QString &settingsFile)
{
    // All keys from one read of the file: each as ReadInteger() or ReadBool() would read it.
    QList<QByteArray> names;
    for (const TOptionKey &key : kKeys)
        names.append(QByteArray(key.key));
    const QList<std::optional<QByteArray>> stored
        = TProfile(settingsFile).ReadStrings(kOptionsSection, names);
    const TWindowOptions defaults;
    TWindowOptions options;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const TOptionKey &key = kKeys[i];
        const QByteArray text = stored.at(qsizetype(i)).value_or(QByteArray());
        if (key.number)
            options.*key.number
                = std::clamp(TProfile::parseInteger(text, defaults.*key.number), key.min, key.max);
        else
            options.*key.flag = TProfile::parseBool(text, defaults.*key.flag);
    }
    return options;
}

void writeWindowOptions(const QString &settingsFile, const TWindowOptions &options)
{
    TProfile ini(settingsFile);
    const TWindowOptions defaults;
    // No stored value holds a line break, so this default tells a missing key.
    const QByteArray missing = QByteArrayLiteral("\n");
    for (const TOptionKey &key : kKeys) {
        const bool isDefault = key.number ? options.*key.number == defaults.*key.number
                                          : options.*key.flag == defaults.*key.flag;
        if ((key.write == TWrite::Unmaximized && options.maximized)
            || (key.write == TWrite::Used && isDefault
                && ini.ReadString(kOptionsSection, key.key, missing) == missing))
            continue;
        if (key.number)
            ini.WriteInteger(kOptionsSection, key.key, options.*key.number);
        else
            ini.WriteBool(kOptionsSection, key.key, options.*key.flag);
    }
}
