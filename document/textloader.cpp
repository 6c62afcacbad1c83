// SPDX-License-Identifier: GPL-3.0-or-later
#include "textloader.h"

#include "textbuffer.h"

#include "base/errors.h"

#include <algorithm>

namespace {

// One read() call at most; the piece buffer is reused for every read.
constexpr qsizetype kReadSize = qsizetype(256) << 10;

} // namespace

TTextLoader::TTextLoader(const QString &path, qsizetype maxSize, TDecoding decoding,
                         TTextEncoding table)
    : FFile(path, TLinks::Follow), FMaxSize(maxSize),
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
    const quint8 breaks = FNormalizer.breaksSeen();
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
                throw TFileError(fileErrorMessage(QStringLiteral("read"), path(),
                                                  QStringLiteral("the file changed while it was "
                                                                 "being read; open it again")));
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
