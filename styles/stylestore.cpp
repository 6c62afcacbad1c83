// SPDX-License-Identifier: GPL-3.0-or-later
#include "stylestore.h"

#include "base/errors.h"
#include "platform/atomicwrite.h"
#include "platform/bytetext.h"
#include "platform/filename.h"
#include "platform/filereader.h"
#include "settings/profile.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

// The profile layer neither reads nor rewrites more than this of a file, so a larger one is
// no style file worth a backup.
constexpr qsizetype MaxStyleFileSize = 16 * 1024 * 1024;

// The whole file, or nothing when it is missing, unreadable, not a plain file or too large.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    try {
        TFileReader file(path);
        if (file.isRegular())
            return file.readAll(MaxStyleFileSize);
    } catch (const TFileError &) { }
    return std::nullopt;
}

// Puts a file back as it was: its old bytes, or no file. Used only on the way out of a
// failed change, so a failure here cannot be reported any better than the one that led here.
void putBack(const QString &path, const std::optional<QByteArray> &bytes)
{
    if (!bytes) {
        removeFile(path);
        return;
    }
    try {
        writeFileAtomically(path, *bytes);
    } catch (const TKelvaneError &) { }
}

QString blankName(char c)
{
    if (c == ' ')
        return QStringLiteral("a space");
    if (c == '\t')
        return QStringLiteral("a tab");
    // The other blanks are pictures in code page 437 that the user can type.
    return QLatin1Char('"') + QChar(TByteText::toChar(uchar(c))) + QLatin1Char('"');
}

QByteArray starterStyleBytes()
{
    QFile starter(QStringLiteral(":/styles/starterstyles.ini"));
    if (!starter.open(QIODevice::ReadOnly))
        throw TKelvaneError(QStringLiteral("The program's starter styles cannot be read."));
    return starter.readAll();
}

bool isPresent(const QString &path)
{
    return fileExists(path, TLinks::NotFollowed);
}

} // namespace

TStyleStore::TStyleStore(const QString &settingsFolder)
    : FStyleFile(settingsFolder + QStringLiteral("kelvanecolors.ini")),
      FBackupFile(settingsFolder + QStringLiteral("kelvanecolors.ini.bak"))
{ }

namespace {

const QList<QByteArray> kStyleKeys = {"FG", "BG"};

QByteArray listedName(const QByteArray &name)
{
    QByteArray listed = name.left(StyleNameLength);
    listed.append(StyleNameLength - listed.size(), ' ');
    return listed;
}

QList<TColorStyle> stylesOf(const QList<TProfile::TSectionValues> &sections)
{
    QList<TColorStyle> styles;
    styles.reserve(sections.size());
    for (const TProfile::TSectionValues &section : sections) {
        TColorStyle style;
        style.Name = listedName(section.name);
        style.Foreground = TProfile::parseInteger(section.values.at(0).value_or(QByteArray()),
                                                  DefaultStyleForeground);
        style.Background = TProfile::parseInteger(section.values.at(1).value_or(QByteArray()),
                                                  DefaultStyleBackground);
        styles.append(style);
    }
    return styles;
}

} // namespace

void TStyleStore::load()
{
    // All sections with their two values from one reading of the file: a style file of
    // thousands of sections (damaged, or made by hand) must not take a read per value.
    FStyles = stylesOf(startsFromStarterStyles()
                           ? TProfile::sectionValuesOf(starterStyleBytes(), kStyleKeys)
                           : TProfile(FStyleFile).ReadSectionValues(kStyleKeys));
}

QList<TColorStyle> TStyleStore::readStyles(const QString &styleFile)
{
    return stylesOf(TProfile(styleFile).ReadSectionValues(kStyleKeys));
}

std::optional<TColorStyle> TStyleStore::findStyle(const QList<TColorStyle> &styles,
                                                  const QByteArray &name)
{
    const QByteArray listed = listedName(name);
    for (const TColorStyle &style : styles) {
        if (style.Name == listed)
            return style;
    }
    return std::nullopt;
}

// Backup first, then the write, then the reload. The old bytes of both files are kept in
// memory so that a failed write can leave everything as it found it.
template <typename Change>
void TStyleStore::change(Change &&write)
{
    const std::optional<QByteArray> oldStyles = readRegularFile(FStyleFile);
    const std::optional<QByteArray> oldBackup = readRegularFile(FBackupFile);
    bool backupTaken = false;
    if (oldStyles) {
        try {
            writeFileAtomically(FBackupFile, *oldStyles);
            backupTaken = true;
        } catch (const TKelvaneError &) {
            // Without a fresh backup the change cannot be undone, but it is still made.
        }
    }
    try {
        write();
    } catch (...) {
        // The first of two writes may have gone through before the second failed.
        if (readRegularFile(FStyleFile) != oldStyles)
            putBack(FStyleFile, oldStyles);
        if (backupTaken)
            putBack(FBackupFile, oldBackup);
        throw;
    }
    load();
}

// The starter styles are held in memory and no style file has come since.
bool TStyleStore::startsFromStarterStyles() const
{
    return FStarterHeld && !isPresent(FStyleFile);
}

// Part of a change: the held starter styles become the style file it changes.
void TStyleStore::writeHeldStarterStyles() const
{
    if (startsFromStarterStyles())
        writeFileAtomically(FStyleFile, starterStyleBytes());
}

void TStyleStore::save(const TColorStyle &style)
{
    const QString problem = nameProblem(style.Name);
    if (!problem.isEmpty())
        throw TKelvaneError(problem);
    change([this, &style] {
        writeHeldStarterStyles();
        TProfile profile(FStyleFile);
        profile.WriteInteger(style.Name, "FG", style.Foreground);
        profile.WriteInteger(style.Name, "BG", style.Background);
    });
}

void TStyleStore::remove(int index)
{
    // The position counts in the file as it is now, which another instance may have changed
    // since the last load.
    QList<QByteArray> sections;
    if (startsFromStarterStyles()) {
        for (const TProfile::TSectionValues &held :
             TProfile::sectionValuesOf(starterStyleBytes(), {}))
            sections << held.name;
    } else {
        sections = TProfile(FStyleFile).ReadSections();
    }
    if (index < 0 || index >= sections.size())
        return;
    change([this, &section = sections.at(index)] {
        writeHeldStarterStyles();
        TProfile(FStyleFile).EraseSection(section);
    });
}

void TStyleStore::undo()
{
    // A backup that cannot be written back stays, so the undo can be tried again.
    if (const std::optional<QByteArray> backup = readRegularFile(FBackupFile))
        writeFileAtomically(FStyleFile, *backup);
    removeFile(FBackupFile);
    load();
}

bool TStyleStore::hasBackup() const
{
    return fileExists(FBackupFile);
}

void TStyleStore::deleteBackup()
{
    removeFile(FBackupFile);
}

int TStyleStore::selectionAfterReload(int remembered, int count)
{
    return remembered > count - 1 ? count - 1 : remembered;
}

// What the profile layer refuses to write as a section name, or would not give back as
// written (it takes blanks off the ends of names).
QString TStyleStore::nameProblem(const QByteArray &name)
{
    using TProblem = TProfile::TSectionNameProblem;
    switch (TProfile::sectionNameProblem(name)) {
    case TProblem::None:
        break;
    case TProblem::Empty:
        return QStringLiteral("A style needs a name.");
    case TProblem::LineBreakOrNul:
        return QStringLiteral("A style name cannot hold a line break or a NUL character.");
    case TProblem::Bracket:
        return QStringLiteral("A style name cannot hold the character \"]\".");
    case TProblem::BlankAtEdge:
        if (std::all_of(name.cbegin(), name.cend(), TProfile::isBlank))
            return QStringLiteral("A style name needs a character other than blanks.");
        return QStringLiteral("A style name cannot begin or end with %1.")
            .arg(blankName(TProfile::isBlank(name.front()) ? name.front() : name.back()));
    }
    return QString();
}

bool installStarterStyles(const QString &settingsFolder)
{
    // Only a folder that has never seen the program: a user who removed the style file or
    // every style keeps it that way.
    if (isPresent(settingsFolder + QStringLiteral("kelvane.ini"))
        || isPresent(settingsFolder + QStringLiteral("kelvanecolors.ini")))
        return false;
    writeFileAtomically(settingsFolder + QStringLiteral("kelvanecolors.ini"), starterStyleBytes());
    return true;
}
