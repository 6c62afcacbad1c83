// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentcells.h"

#include "document/saucerecord.h"
#include "document/utf8art.h"

#include <optional>

QByteArray documentCells(const QByteArray &fileBytes, bool whole)
{
    if (whole) {
        // A record at the file's end is not drawn, as the text area leaves it out.
        QByteArrayView text = fileBytes;
        if (const std::optional<TSauceRecord> record = TSauceRecord::fromFileEnd(fileBytes))
            text.chop(record->tail().size());
        std::optional<TUtf8Art> art = asCp437Art(text);
        return art ? std::move(art->cp437) : text.toByteArray();
    }
    TUtf8ArtDecoder decoder;
    const QByteArrayView cells = decoder.feed(fileBytes);
    return decoder.failed() ? fileBytes : cells.toByteArray();
}
