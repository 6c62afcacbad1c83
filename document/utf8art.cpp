// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8art.h"

#include "platform/bytetext.h"

#include <array>
#include <vector>

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::array<char, 3> kMarkBytes = {'\xEF', '\xBB', '\xBF'};

bool isLineBreakOrTab(uchar byte)
{
    return byte == '\r' || byte == '\n' || byte == '\t';
}

// Characters to cells and back, built once from the byte table.
struct TCells
{
    // Characters to cells, by the character's high byte: 0 for a page without cells, else the
    // page's index + 1 in pages. Only the BMP has cells.
    std::array<quint8, 256> pageOf {};
    std::vector<std::array<qint16, 256>> pages;
    // ASCII bytes that stand for themselves in both readings.
    std::array<bool, 128> asciiPasses {};
    // Cells to UTF-8: the bytes and their count.
    std::array<std::array<char, 3>, 256> utf8 {};
    std::array<quint8, 256> utf8Length {};

    TCells()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t ch
                = isLineBreakOrTab(uchar(byte)) ? char16_t(byte) : TByteText::toChar(uchar(byte));
            if (isLineBreakOrTab(uchar(byte)) || TByteText::toByte(ch) == byte)
                setCell(ch, byte);
            if (ch < 0x80) {
                utf8[byte] = {char(ch), 0, 0};
                utf8Length[byte] = 1;
            } else if (ch < 0x800) {
                utf8[byte] = {char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F)), 0};
                utf8Length[byte] = 2;
            } else {
                utf8[byte] = {char(0xE0 | (ch >> 12)), char(0x80 | ((ch >> 6) & 0x3F)),
                              char(0x80 | (ch & 0x3F))};
                utf8Length[byte] = 3;
            }
        }
        for (int byte = 0; byte < 128; ++byte)
            asciiPasses[byte] = cellOf(char32_t(byte)) == byte;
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

const TCells &cells()
{
    static const TCells table;
    return table;
}

// Strict UTF-8 (shortest forms, no surrogates, at most U+10FFFF): the length of the multi-byte
// character at p, 0 when the bytes so far are its valid start but it is cut at the end, -1
// when it is not UTF-8.
int decode(const uchar *p, qsizetype available, char32_t &ch)
{
    const uchar lead = p[0];
    int length;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= available)
            return 0;
        const uchar next = p[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return -1;
        ch = (ch << 6) | (next & 0x3F);
    }
    return length;
}

} // namespace

std::optional<TUtf8Art> asCp437Art(QByteArrayView fileBytes)
{
    TUtf8ArtDecoder decoder;
    QByteArray cp437 = decoder.feed(fileBytes).toByteArray();
    cp437 += decoder.finish();
    if (decoder.failed() || decoder.encoding() == TFileEncoding::Cp437)
        return std::nullopt;
    return TUtf8Art {cp437, decoder.encoding() == TFileEncoding::Utf8WithMark};
}

QByteArray utf8FromCp437(QByteArrayView cp437, bool byteOrderMark)
{
    const TCells &table = cells();
    QByteArray out(cp437.size() * 3 + qsizetype(kMarkBytes.size()), Qt::Uninitialized);
    char *o = out.data();
    if (byteOrderMark) {
        for (const char c : kMarkBytes)
            *o++ = c;
    }
    for (const char c : cp437) {
        const uchar byte = uchar(c);
        const std::array<char, 3> &bytes = table.utf8[byte];
        const quint8 length = table.utf8Length[byte];
        o[0] = bytes[0];
        o[1] = bytes[1];
        o[2] = bytes[2];
        o += length;
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray encodedForFile(const QByteArray &cp437, TFileEncoding encoding)
{
    if (encoding == TFileEncoding::Cp437)
        return cp437;
    return utf8FromCp437(cp437, encoding == TFileEncoding::Utf8WithMark);
}

TUtf8ArtDecoder::TUtf8ArtDecoder(TMode mode)
    : FState(mode == TMode::Raw ? TState::Raw : TState::Undecided)
{ }

TFileEncoding TUtf8ArtDecoder::encoding() const
{
    if (FState != TState::Art)
        return TFileEncoding::Cp437;
    return FMark ? TFileEncoding::Utf8WithMark : TFileEncoding::Utf8;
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

// Undecided: passes ASCII with cells of its own until the first other byte decides. Returns
// how many bytes of the input pass unchanged; when it decided for art, FOut holds the output.
qsizetype TUtf8ArtDecoder::scanUndecided(QByteArrayView input)
{
    const TCells &table = cells();
    const auto *in = reinterpret_cast<const uchar *>(input.data());
    const qsizetype n = input.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] < 0x80) {
            if (table.asciiPasses[in[i]])
                continue;
            FState = TState::Raw;
            return n;
        }
        char32_t ch = 0;
        const int length = decode(in + i, n - i, ch);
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
        if (length < 0 || table.cellOf(ch) < 0) {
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
    const TCells &table = cells();
    const auto *in = reinterpret_cast<const uchar *>(input.data());
    const qsizetype n = input.size();
    const qsizetype start = FOut.size();
    FOut.resize(start + n - from);
    char *out = FOut.data() + start;
    qsizetype o = 0;
    qsizetype i = from;
    while (i < n) {
        const uchar byte = in[i];
        if (byte < 0x80) {
            if (!table.asciiPasses[byte])
                break;
            out[o++] = char(byte);
            ++i;
            continue;
        }
        char32_t ch = 0;
        const int length = decode(in + i, n - i, ch);
        if (length == 0) {
            FHeld = QByteArray(input.data() + i, n - i);
            i = n;
            break;
        }
        const int cell = length > 0 ? table.cellOf(ch) : -1;
        if (cell < 0)
            break;
        out[o++] = char(cell);
        i += length;
    }
    FOut.truncate(start + o);
    FAtStart = false;
    if (i < n) {
        FState = TState::Failed;
        FOut.clear();
        FHeld.clear();
    }
}
