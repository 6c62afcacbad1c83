// SPDX-License-Identifier: GPL-3.0-or-later
// The style store on any style file: loading it, saving or removing a style, and undoing that.
// Input: the operation, the style's name (a length byte, then the name), its two colors (four
// bytes each), the position to remove, then the style file's bytes.
#include "fuzzsupport.h"

#include "base/errors.h"
#include "settings/profile.h"
#include "styles/stylestore.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

qint32 numberFrom(TFuzzInput &input)
{
    const quint32 low = input.word();
    return qint32(low | quint32(input.word()) << 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const bool save = !(input.byte() & 1);
    TColorStyle style;
    style.Name = input.take(input.byte());
    style.Foreground = numberFrom(input);
    style.Background = numberFrom(input);
    const std::uint8_t position = input.byte();
    const QByteArray file = input.rest();

    const QString folder = fuzzScratchFolder() + QStringLiteral("styles/");
    QDir().mkpath(folder);
    TStyleStore store(folder);
    QFile::remove(store.backupFile());
    putFile(store.styleFile(), file);

    store.load();
    const QList<TColorStyle> before = store.styles();
    const QList<QByteArray> sections = TProfile(store.styleFile()).ReadSections();
    FUZZ_CHECK(before.size() == sections.size());
    for (const TColorStyle &loaded : before)
        FUZZ_CHECK(loaded.Name.size() == StyleNameLength);

    QByteArray changed; // the section whose styles the operation changes
    if (save) {
        const QString problem = TStyleStore::nameProblem(style.Name);
        try {
            store.save(style);
        } catch (const TKelvaneError &error) {
            FUZZ_CHECK2(!problem.isEmpty(), error.message());
            FUZZ_CHECK(error.message() == problem);
            FUZZ_CHECK(fileBytes(store.styleFile()) == file && !store.hasBackup());
            return 0;
        }
        FUZZ_CHECK2(problem.isEmpty(), shownBytes(style.Name));
        changed = style.Name;
        const QList<TColorStyle> &after = store.styles();
        // The first section of that name in any letter case takes the colors, else a new one.
        const qsizetype at
            = std::find_if(sections.cbegin(), sections.cend(),
                           [&](const QByteArray &s) { return sameName(s, style.Name); })
            - sections.cbegin();
        FUZZ_CHECK(after.size() == sections.size() + (at == sections.size() ? 1 : 0));
        FUZZ_CHECK2(after.at(at).Foreground == style.Foreground
                        && after.at(at).Background == style.Background,
                    shownBytes(style.Name));
    } else {
        const int index = int(position % (sections.size() + 2)) - 1; // -1 and one behind too
        store.remove(index);
        if (index < 0 || index >= sections.size()) {
            FUZZ_CHECK(fileBytes(store.styleFile()) == file && !store.hasBackup());
            FUZZ_CHECK(store.styles() == before);
            return 0;
        }
        changed = sections.at(index);
        for (const QByteArray &name : TProfile(store.styleFile()).ReadSections())
            FUZZ_CHECK(!sameName(name, changed));
    }

    // The styles of other sections keep their names and colors, in their order.
    QList<TColorStyle> othersBefore;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!sameName(sections.at(i), changed))
            othersBefore.append(before.at(i));
    }
    QList<TColorStyle> othersAfter;
    const QList<QByteArray> sectionsAfter = TProfile(store.styleFile()).ReadSections();
    FUZZ_CHECK(sectionsAfter.size() == store.styles().size());
    for (qsizetype i = 0; i < sectionsAfter.size(); ++i) {
        if (!sameName(sectionsAfter.at(i), changed))
            othersAfter.append(store.styles().at(i));
    }
    FUZZ_CHECK(othersAfter == othersBefore);

    // The backup holds the file as it was, and undo puts back every byte of it.
    FUZZ_CHECK(fileBytes(store.backupFile()) == file);
    store.undo();
    FUZZ_CHECK(fileBytes(store.styleFile()) == file);
    FUZZ_CHECK(!store.hasBackup());
    FUZZ_CHECK(store.styles() == before);
    return 0;
}
