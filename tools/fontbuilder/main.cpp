// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: turns the glyph source files into the display font file.
//
//   kelvane-fontbuilder -o FONT GLYPHFILE...
//   kelvane-fontbuilder --characters -o FILE GLYPHFILE   (the character glyphs)
#include "base/errors.h"
#include "font/characterglyphs.h"
#include "font/fonfile.h"
#include "font/glyphsource.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: kelvane-fontbuilder -o FONT GLYPHFILE...\n"
               "       kelvane-fontbuilder --characters -o FILE GLYPHFILE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString output;
    QStringList sources;
    bool characters = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-o") && i + 1 < args.size())
            output = args.at(++i);
        else if (args.at(i) == QLatin1String("--characters"))
            characters = true;
        else if (args.at(i).startsWith(QLatin1Char('-')))
            return usage();
        else
            sources.append(args.at(i));
    }
    if (output.isEmpty() || sources.isEmpty() || (characters && sources.size() != 1))
        return usage();

    try {
        QByteArray font;
        if (characters) {
            QFile source(sources.constFirst());
            if (!source.open(QIODevice::ReadOnly))
                throw TFileError(fileErrorMessage(QStringLiteral("read"), source.fileName(),
                                                  source.errorString()));
            font = buildCharacterGlyphFile(
                parseCharacterGlyphSource(source.readAll(), source.fileName()));
        } else {
            font = buildFonFile(parseGlyphSourceFiles(sources));
        }
        QSaveFile file(output);
        if (!file.open(QIODevice::WriteOnly) || file.write(font) != font.size() || !file.commit())
            throw TFileError(fileErrorMessage(QStringLiteral("write"), output, file.errorString()));
    } catch (const TKelvaneError &error) {
        std::fprintf(stderr, "kelvane-fontbuilder: %s\n", error.what());
        return 1;
    }
    return 0;
}
