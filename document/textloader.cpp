// SPDX-License-Identifier: GPL-3.0-or-later
#include "textloader.h"

#include "textbuffer.h"

#include "base/errors.h"
#include "platform/largepages.h"
#include "platform/onthreads.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {

// One read() call at most; the piece buffer is reused for every read.
constexpr qsizetype kReadSize = qsizetype(256) << 10;
// The reads of a whole file at once, between which a stop is seen.
constexpr qsizetype kWholeReadSize = qsizetype(4) << 20;

QString changedMessage(const QString &path)
{
    return fileErrorMessage(QStringLiteral("read"), path,
                            QStringLiteral("the file changed while it was being read; open it "
                                           "again"));
}

} // namespace

TTextLoader::TTextLoader(const QString &path, qsizetype maxSize, TDecoding decoding,
                         TTextEncoding table)
    : FFile(path, TLinks::Follow), FMaxSize(maxSize), FDecoding(decoding),
      FDecoder(decoding == TDecoding::Raw ? TUtf8ArtDecoder::TMode::Raw
                                          : TUtf8ArtDecoder::TMode::Detect,
               table)
{
    FFile.requireRegular();
    if (FFile.size() > FMaxSize)
        throw TFileError(tooLargeMessage(path, FMaxSize));
    FEndFrom = std::max<qsizetype>(FFile.size() - TSauceRecord::kMaxTailSize, 0);
}

QString TTextLoader::tooLargeMessage(const QString &path, qsizetype maxSize)
{
    return TFileReader::tooLargeMessage(path, maxSize, QStringLiteral("the text area"));
}

TFileEncoding TTextLoader::encoding() const
{
    TFileEncoding encoding = FDecoder.encoding();
    // After readWhole(), the breaks of the whole text; the pieces read before it saw a part.
    const quint8 breaks = FWholeBreaks ? *FWholeBreaks : FNormalizer.breaksSeen();
    encoding.lfLineEnds = breaks == TLineBreakNormalizer::kLoneLF;
    encoding.crLineEnds = breaks == TLineBreakNormalizer::kLoneCR;
    return encoding;
}

void TTextLoader::readPiece(TTextBuffer &buffer, qsizetype maxBytes)
{
    if (FAtEnd || mustReadRaw())
        return;
    if (FBytesRead == 0 && fileSize() > 0)
        buffer.reserve(buffer.size() + fileSize() + 2);
    if (FPiece.isEmpty())
        FPiece.resize(kReadSize);
    qsizetype left = std::max<qsizetype>(maxBytes, 1);
    while (left > 0) {
        const qsizetype got = FFile.read(FPiece.data(), std::min(left, kReadSize));
        if (got == 0) {
            // Written to while it was read (an editor saving in place, a log cut short): what
            // was read may be part of the old text and part of the new one.
            if (FFile.changedSinceOpened())
                throw TFileError(changedMessage(path()));
            // The record's tail, when the file has one, stays out of the text.
            FSauce = TSauceRecord::fromFileEnd(FEnd);
            const qsizetype textEnd = FEnd.size() - (FSauce ? FSauce->tail().size() : 0);
            const QByteArrayView text = FDecoder.feed(QByteArrayView(FEnd).first(textEnd));
            if (mustReadRaw())
                return;
            buffer.append(text, FNormalizer);
            const QByteArrayView rest = FDecoder.finish();
            if (mustReadRaw())
                return;
            buffer.append(rest, FNormalizer);
            buffer.finishAppend(FNormalizer);
            FAtEnd = true;
            FPiece = QByteArray();
            FEnd = QByteArray();
            return;
        }
        if (FBytesRead + got > FMaxSize)
            throw TFileError(tooLargeMessage(path(), FMaxSize));
        const qsizetype before = buffer.size();
        const QByteArrayView piece(FPiece.constData(), got);
        const qsizetype textPart = std::clamp<qsizetype>(FEndFrom - FBytesRead, 0, got);
        FEnd.append(piece.sliced(textPart));
        if (textPart > 0) {
            const QByteArrayView held = FDecoder.feed(piece.first(textPart));
            if (mustReadRaw())
                return;
            buffer.append(held, FNormalizer);
        }
        // Lone line breaks make the text longer than the file: make room for the rest at the
        // rate seen in the first piece, with a margin (room never used costs no memory).
        if (FBytesRead == 0 && fileSize() > got && buffer.size() - before > got) {
            const double rate = double(buffer.size() - before) / double(got) + 1.0 / 32;
            buffer.reserve(before + qsizetype(double(fileSize()) * rate) + 4096);
        }
        FBytesRead += got;
        left -= got;
    }
}

TTextBuffer TTextLoader::readWhole(const std::atomic<bool> &stop, std::atomic<qsizetype> &progress)
{
    const qsizetype size = fileSize();
    // Room for the CR LF pairs that lone line breaks become in lines of 16 bytes and more (a
    // final lone CR grows by one): the block then grows in place. Room never written costs
    // no memory.
    QByteArray bytes;
    bytes.reserve(size + size / 16 + 2);
    preferLargePages(bytes.data(), bytes.capacity());
    bytes.resize(size);
    const std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    onThreads(parts, [&](std::size_t part) {
        qsizetype at = size / qsizetype(parts) * qsizetype(part);
        const qsizetype end
            = part + 1 == parts ? size : size / qsizetype(parts) * qsizetype(part + 1);
        while (at < end && !stop.load(std::memory_order_relaxed)) {
            const qsizetype got
                = FFile.readAt(bytes.data() + at, std::min(end - at, kWholeReadSize), at);
            if (got == 0) // cut short while it was read
                throw TFileError(changedMessage(path()));
            at += got;
            progress.fetch_add(got, std::memory_order_relaxed);
        }
    });
    if (stop.load())
        return TTextBuffer();
    // Grown while it was read: beyond the largest size, or changed.
    char more = 0;
    if (FFile.readAt(&more, 1, size) > 0) {
        if (FFile.readAt(&more, 1, FMaxSize) > 0)
            throw TFileError(tooLargeMessage(path(), FMaxSize));
        throw TFileError(changedMessage(path()));
    }
    if (FFile.changedSinceOpened())
        throw TFileError(changedMessage(path()));
    // The record's tail, when the file has one, stays out of the text.
    const qsizetype endFrom = std::max<qsizetype>(size - TSauceRecord::kMaxTailSize, 0);
    FSauce = TSauceRecord::fromFileEnd(QByteArrayView(bytes).sliced(endFrom));
    if (FSauce)
        bytes.truncate(size - FSauce->tail().size());
    FBytesRead = size;
    FAtEnd = true;
    FPiece = QByteArray();
    FEnd = QByteArray();
    quint8 breaks = 0;
    TTextBuffer text = TTextBuffer::fromFileBytes(std::move(bytes), int(parts), &breaks);
    FWholeBreaks = breaks;
    return text;
}
