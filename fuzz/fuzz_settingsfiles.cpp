// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file on any bytes: the window options and the recent files list read from it,
// written back, and read again. Input: a path's length and its bytes (a document being left),
// then the settings file's bytes.
#include "fuzzsupport.h"

#include "base/errors.h"
#include "platform/filename.h"
#include "settings/profile.h"
#include "settings/recentfiles.h"
#include "settings/windowoptions.h"

namespace {

bool operator==(const TWindowOptions &a, const TWindowOptions &b)
{
    return a.width == b.width && a.height == b.height && a.maximized == b.maximized
        && a.lastStyle == b.lastStyle && a.invert == b.invert && a.readOnly == b.readOnly;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const QByteArray pathBytes = input.take(input.byte());
    const QByteArray file = input.rest();
    const QString settings = fuzzScratchFolder() + QStringLiteral("kelvane.ini");
    putFile(settings, file);
    const QList<QByteArray> sections = TProfile(settings).ReadSections();

    // The options as read are what a close writes back; the next start reads the same.
    const TWindowOptions options = readWindowOptions(settings);
    try {
        writeWindowOptions(settings, options);
    } catch (const TKelvaneError &error) {
        FUZZ_CHECK2(false, error.message());
    }
    FUZZ_CHECK(readWindowOptions(settings) == options);
    QList<QByteArray> sectionsAfter = TProfile(settings).ReadSections();
    if (sectionsAfter.size() == sections.size() + 1 && sectionsAfter.last() == "Options")
        sectionsAfter.removeLast();
    FUZZ_CHECK(sectionsAfter == sections);

    // The recent list: at most ten entries; a document being left goes first, and the next
    // start reads the list as it was written.
    TRecentFiles recent(settings);
    recent.load();
    FUZZ_CHECK(recent.entries().size() <= TRecentFiles::MaxCount);
    const QString path = fileNameFromBytes(pathBytes);
    bool written = false;
    try {
        written = recent.add(path);
    } catch (const TKelvaneError &error) {
        FUZZ_CHECK2(false, error.message());
    }
    if (written) {
        FUZZ_CHECK(recent.entries().value(0) == path);
        TRecentFiles next(settings);
        next.load();
        FUZZ_CHECK(next.entries() == recent.entries());
    } else {
        FUZZ_CHECK2(path.isEmpty() || pathBytes.contains('\0') || pathBytes.contains('\r')
                        || pathBytes.contains('\n'),
                    shownBytes(pathBytes));
    }
    FUZZ_CHECK(readWindowOptions(settings) == options);
    return 0;
}
