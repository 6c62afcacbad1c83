// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8art.h"

#include "platform/textencoding.h"
#include "platform/utf8.h"

#include <array>
#include <vector>

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::array<char, 3> kMarkBytes = {'\xEF', '\xBB', '\xBF'};

bool isLineBreakOrTab(uchar byte)
{
    return byte == '\r' || byte == '\n' || byte == '\t';
}

// The cells 01-1F (but tab, LF and CR) and 7F: each is written either as its control code
// or as its picture.
bool isControlCell(uchar byte)
{
    return (byte >= 0x01 && byte < 0x20 && !isLineBreakOrTab(byte)) || byte == 0x7F;
}

// Characters to cells and back, built once from the byte table.
struct TCells
{
    // Which character of a control cell a file used.
    enum TForm : quint8 {
        kNone = 0,
        kControlCode = 1,
        kPicture = 2,
        kBoth = 3,
        kCR = 4, // a line break with CR
        kLF = 8, // a line break with LF
    };

    // Characters to cells, by the character's high byte: 0 for a page without cells, else the
    // page's index + 1 in pages. Only the BMP has cells.
    std::array<quint8, 256> pageOf {};
    std::vector<std::array<qint16, 256>> pages;
    // The form an ASCII byte stands for (kControlCode for control codes, kCR and kLF for the
    // line breaks), and the form the
    // character of a cell reached by a multi-byte character is (kPicture for control cells).
    std::array<quint8, 128> asciiForm {};
    std::array<quint8, 256> multiByteForm {};
    // Cells to UTF-8, with the control cells as pictures [0] or control codes [1]: the bytes
    // and their count.
    std::array<std::array<std::array<char, 3>, 256>, 2> utf8 {};
    std::array<std::array<quint8, 256>, 2> utf8Length {};

    explicit TCells(TTextEncoding table)
    {
        for (int byte = 0; byte < 256; ++byte) {
            const uchar b = uchar(byte);
            const char16_t ch
                = isLineBreakOrTab(b) ? char16_t(byte) : TEncodingText::toChar(table, b);
            // A control cell whose picture the table has above 0x80 too (• ¶ §) is written as
            // its control code, so that it reads back as itself.
            const bool ownPicture = isLineBreakOrTab(b) || TEncodingText::toByte(table, ch) == byte;
            if (ownPicture)
                setCell(ch, byte);
            if (isControlCell(b)) {
                setCell(char16_t(byte), byte);
                multiByteForm[byte] = kPicture;
                asciiForm[byte] = kControlCode;
            }
            if (b == '\r')
                asciiForm[byte] = kCR;
            if (b == '\n')
                asciiForm[byte] = kLF;
            setUtf8(0, b, ownPicture || !isControlCell(b) ? ch : char16_t(byte));
            setUtf8(1, b, isControlCell(b) ? char16_t(byte) : ch);
        }
    }

    void setUtf8(int form, uchar byte, char16_t ch)
    {
        char bytes[4] = {};
        utf8Length[form][byte] = quint8(TUtf8::encode(ch, bytes));
        utf8[form][byte] = {bytes[0], bytes[1], bytes[2]};
    }

    void setCell(char16_t ch, int byte)
    {
        quint8 &page = pageOf[ch >> 8];
        if (page == 0) {
            std::array<qint16, 256> empty;
            empty.fill(-1);
            pages.push_back(empty);
            page = quint8(pages.size());
        }
        pages[page - 1][ch & 0xFF] = qint16(byte);
    }

    // The cell of a character, or -1.
    int cellOf(char32_t ch) const
    {
        if (ch > 0xFFFF)
            return -1;
        const quint8 page = pageOf[ch >> 8];
        return page == 0 ? -1 : pages[page - 1][ch & 0xFF];
    }
};

const TCells &cells(TTextEncoding table)
{
    static const TCells tables[]
        = {TCells(TTextEncoding::Cp437), TCells(TTextEncoding::Windows1252),
           TCells(TTextEncoding::Latin1)};
    return tables[int(table)];
}

} // namespace

std::optional<TUtf8Art> asCp437Art(QByteArrayView fileBytes)
{
    return asUtf8Art(fileBytes, TTextEncoding::Cp437);
}

std::optional<TUtf8Art> asUtf8Art(QByteArrayView fileBytes, TTextEncoding table)
{
    TUtf8ArtDecoder decoder(TUtf8ArtDecoder::TMode::Detect, table);
    QByteArray cp437 = decoder.feed(fileBytes).toByteArray();
    cp437 += decoder.finish();
    if (decoder.failed() || !decoder.encoding().utf8)
        return std::nullopt;
    return TUtf8Art {cp437, decoder.encoding()};
}

namespace {

// The bytes with each CR LF written as the one byte that ends the file's lines.
QByteArray withOwnLineEnds(const QByteArray &bytes, char lineEnd)
{
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype from = 0;
    for (qsizetype at = bytes.indexOf("\r\n"); at >= 0; at = bytes.indexOf("\r\n", from)) {
        out.append(bytes.constData() + from, at - from);
        out.append(lineEnd);
        from = at + 2;
    }
    out.append(bytes.constData() + from, bytes.size() - from);
    return out;
}

} // namespace

QByteArray encodedForFile(const QByteArray &cp437, TFileEncoding encoding)
{
    if (!encoding.utf8) {
        if (encoding.lfLineEnds || encoding.crLineEnds)
            return withOwnLineEnds(cp437, encoding.lfLineEnds ? '\n' : '\r');
        return cp437;
    }
    const int form = encoding.controlCodes ? 1 : 0;
    const TCells &table = cells(encoding.table);
    QByteArray out(cp437.size() * 3 + qsizetype(kMarkBytes.size()), Qt::Uninitialized);
    char *o = out.data();
    if (encoding.byteOrderMark) {
        for (const char c : kMarkBytes)
            *o++ = c;
    }
    const qsizetype n = cp437.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar byte = uchar(cp437[i]);
        if (byte == '\r' && encoding.lfLineEnds && i + 1 < n && cp437[i + 1] == '\n')
            continue;
        if (byte == '\n' && encoding.crLineEnds && i > 0 && cp437[i - 1] == '\r')
            continue;
        const std::array<char, 3> &bytes = table.utf8[form][byte];
        const quint8 length = table.utf8Length[form][byte];
        o[0] = bytes[0];
        o[1] = bytes[1];
        o[2] = bytes[2];
        o += length;
    }
    out.truncate(o - out.constData());
    return out;
}

TUtf8ArtDecoder::TUtf8ArtDecoder(TMode mode, TTextEncoding table)
    : FState(mode == TMode::Raw ? TState::Raw : TState::Undecided), FTable(table)
{ }

TFileEncoding TUtf8ArtDecoder::encoding() const
{
    if (FState != TState::Art) {
        TFileEncoding raw = TFileEncoding::Cp437;
        raw.table = FTable;
        return raw;
    }
    TFileEncoding encoding = FMark ? TFileEncoding::Utf8WithMark : TFileEncoding::Utf8;
    encoding.table = FTable;
    encoding.controlCodes = FForms & TCells::kControlCode;
    encoding.lfLineEnds = (FForms & (TCells::kCR | TCells::kLF)) == TCells::kLF;
    return encoding;
}

QByteArrayView TUtf8ArtDecoder::feed(QByteArrayView piece)
{
    if (FState == TState::Failed)
        return QByteArrayView();
    QByteArrayView input = piece;
    if (!FHeld.isEmpty()) {
        FJoined = FHeld;
        FJoined += piece;
        FHeld.clear();
        input = FJoined;
    }
    if (FState == TState::Undecided) {
        const qsizetype passed = scanUndecided(input);
        if (FState == TState::Undecided || FState == TState::Raw)
            return input.first(passed);
        return FState == TState::Art ? QByteArrayView(FOut) : QByteArrayView();
    }
    if (FState == TState::Raw)
        return input;
    FOut.resize(0);
    convert(input, 0);
    return FState == TState::Art ? QByteArrayView(FOut) : QByteArrayView();
}

QByteArrayView TUtf8ArtDecoder::finish()
{
    if (FHeld.isEmpty())
        return QByteArrayView();
    // A character cut by the end of the file is not UTF-8.
    if (FState == TState::Art) {
        FState = TState::Failed;
        return QByteArrayView();
    }
    FState = TState::Raw;
    FOut = FHeld;
    FHeld.clear();
    return FOut;
}

// Undecided: passes ASCII until the first other byte decides. Returns
// how many bytes of the input pass unchanged; when it decided for art, FOut holds the output.
qsizetype TUtf8ArtDecoder::scanUndecided(QByteArrayView input)
{
    const TCells &table = cells(FTable);
    const auto *in = reinterpret_cast<const uchar *>(input.data());
    const qsizetype n = input.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] < 0x80) {
            FForms |= table.asciiForm[in[i]];
            continue;
        }
        char32_t ch = 0;
        const int length = TUtf8::decode(in + i, n - i, ch);
        if (length == 0) {
            FHeld = QByteArray(input.data() + i, n - i);
            FAtStart = FAtStart && i == 0;
            return i;
        }
        if (length > 0 && i == 0 && FAtStart && ch == kByteOrderMark) {
            FMark = true;
            FState = TState::Art;
            FOut.resize(0);
            convert(input, length);
            return 0;
        }
        const int cell = length > 0 ? table.cellOf(ch) : -1;
        if (length > 0 && cell < 0) {
            // UTF-8 with a character that this table lacks: another table may have it.
            FState = TState::Failed;
            FNoCell = true;
            FMissing = ch;
            FHeld.clear();
            return 0;
        }
        if (cell < 0 || ((FForms | table.multiByteForm[cell]) & TCells::kBoth) == TCells::kBoth) {
            FState = TState::Raw;
            return n;
        }
        FState = TState::Art;
        FOut = QByteArray(input.data(), i);
        convert(input, i);
        return 0;
    }
    FAtStart = FAtStart && n == 0;
    return n;
}

// Art: appends the cells of input[from, end) to FOut; holds back a character cut at the end.
void TUtf8ArtDecoder::convert(QByteArrayView input, qsizetype from)
{
    const TCells &table = cells(FTable);
    const auto *in = reinterpret_cast<const uchar *>(input.data());
    const qsizetype n = input.size();
    const qsizetype start = FOut.size();
    FOut.resize(start + n - from);
    char *out = FOut.data() + start;
    qsizetype o = 0;
    qsizetype i = from;
    TForms forms = FForms;
    while (i < n) {
        const uchar byte = in[i];
        if (byte < 0x80) {
            forms |= table.asciiForm[byte];
            out[o++] = char(byte);
            ++i;
            continue;
        }
        char32_t ch = 0;
        const int length = TUtf8::decode(in + i, n - i, ch);
        if (length == 0) {
            FHeld = QByteArray(input.data() + i, n - i);
            i = n;
            break;
        }
        const int cell = length > 0 ? table.cellOf(ch) : -1;
        if (cell < 0) {
            FNoCell = length > 0;
            FMissing = ch;
            break;
        }
        forms |= table.multiByteForm[cell];
        out[o++] = char(cell);
        i += length;
    }
    FOut.truncate(start + o);
    FAtStart = false;
    FForms = forms;
    if (i < n || (forms & TCells::kBoth) == TCells::kBoth) {
        FState = TState::Failed;
        FOut.clear();
        FHeld.clear();
    }
}
