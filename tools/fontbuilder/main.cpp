// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: turns the glyph source files into the display font file.
//
//   kelvane-fontbuilder -o FONT GLYPHFILE...
//   kelvane-fontbuilder --characters -o FILE GLYPHFILE   (the character glyphs)
//   kelvane-fontbuilder --table FUNCTION -o FILE.cpp GLYPHFILE...
//     (the glyphs as a C++ source: "const TGlyphSet &FUNCTION()", for a program that draws
//     them without reading anything at run time)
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

// Reads the command line, picks one of three conversions, and writes the result to a single output
// file. The whole result is built in memory as one byte array before the output is opened, so
// input that fails to parse never touches an existing file. The table conversion is done here by
// assembling C++ text, while the other two pass parsed glyphs to builder functions.
int usage()
{
    std::fputs("usage: kelvane-fontbuilder -o FONT GLYPHFILE...\n"
               "       kelvane-fontbuilder --characters -o FILE GLYPHFILE\n"
               "       kelvane-fontbuilder --table FUNCTION -o FILE.cpp GLYPHFILE...\n",
               stderr);
    return 2;
}

// Pads to two digits so that the columns line up: 10 becomes "a", then "0x0a".
QByteArray hexByte(std::uint8_t value)
{
    return "0x" + QByteArray::number(value, 16).rightJustified(2, '0');
}

// The glyphs as a C++ source that defines "const TGlyphSet &function()": the rows as constant
// data, the set made of them on the first call.
QByteArray glyphTableSource(const TGlyphSet &glyphs, const QByteArray &function,
                            const QStringList &sources)
{
    QStringList names;
    // Keeps just the file name, so the generated text doesn't depend on the source directory. With
    // no slash, lastIndexOf gives -1 and mid(0) keeps the whole string.
    for (const QString &source : sources)
        names.append(source.mid(source.lastIndexOf(QLatin1Char('/')) + 1));
    QByteArray text;
    const auto line = [&text](const QByteArray &part) {
        text += part;
        text += '\n';
    };
    line("// Made by kelvane-fontbuilder from " + names.join(QStringLiteral(", ")).toUtf8()
         + " when the program is built.");
    line("#include \"font/glyphset.h\"");
    line("");
    line("const TGlyphSet &" + function + "();");
    line("");
    line("const TGlyphSet &" + function + "()");
    line("{");
    // The outer brace opens the std::array and the inner one the array it holds; both are closed
    // after the loop.
    line("    static constexpr std::array<TGlyphSet::TRows, 256> kRows = {{");
    // Every code gets a row set, present or not, so the position in kRows is the code itself. Code
    // 65 ends with the comment 0x41.
    for (int code = 0; code < 256; ++code) {
        QByteArray rows;
        for (int row = 0; row < TGlyphSet::kHeight; ++row)
            rows += (row > 0 ? ", " : "") + hexByte(glyphs.glyphs[code][row]);
        line("        {" + rows + "}, // " + hexByte(std::uint8_t(code)));
    }
    line("    }};");
    // One character per code, in the same order as kRows. Rows of zeros alone couldn't tell a
    // blank glyph from an absent one.
    QByteArray present;
    for (int code = 0; code < 256; ++code)
        present += glyphs.present[code] ? '1' : '0';
    line("    static constexpr char kPresent[] = \"" + present + "\";");
    // A function-local static is initialized once, even when several threads make the first call
    // together.
    line("    static const TGlyphSet glyphs = [] {");
    line("        TGlyphSet set;");
    line("        set.glyphs = kRows;");
    line("        for (std::size_t code = 0; code < 256; ++code)");
    line("            set.present[code] = kPresent[code] == '1';");
    line("        return set;");
    line("    }();");
    line("    return glyphs;");
    line("}");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString output;
    QStringList sources;
    bool characters = false;
    QString table;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An option that lacks its value fails this test and falls through to the check for a
        // leading dash, which ends in usage. If -o is repeated, the last one wins.
        if (args.at(i) == QLatin1String("-o") && i + 1 < args.size())
            output = args.at(++i);
        else if (args.at(i) == QLatin1String("--characters"))
            characters = true;
        else if (args.at(i) == QLatin1String("--table") && i + 1 < args.size())
            table = args.at(++i);
        else if (args.at(i).startsWith(QLatin1Char('-')))
            return usage();
        else
            sources.append(args.at(i));
    }
    // Character mode takes exactly one source and can't be combined with --table.
    if (output.isEmpty() || sources.isEmpty() || (characters && sources.size() != 1)
        || (characters && !table.isEmpty()))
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
        } else if (!table.isEmpty()) {
            font = glyphTableSource(parseGlyphSourceFiles(sources), table.toLatin1(), sources);
        } else {
            font = buildFonFile(parseGlyphSourceFiles(sources));
        }
        // QSaveFile writes to a temporary file and replaces the output on commit, so a failed
        // write leaves the old file in place.
        QSaveFile file(output);
        if (!file.open(QIODevice::WriteOnly) || file.write(font) != font.size() || !file.commit())
            throw TFileError(fileErrorMessage(QStringLiteral("write"), output, file.errorString()));
    } catch (const TKelvaneError &error) {
        // Status 1 means the conversion failed, as distinct from 2 for a bad command line.
        std::fprintf(stderr, "kelvane-fontbuilder: %s\n", error.what());
        return 1;
    }
    return 0;
}
