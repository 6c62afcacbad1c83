// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentcells.h"

#include "document/utf8art.h"

#include <optional>

QByteArray documentCells(const QByteArray &fileBytes, bool whole)
{
    if (whole) {
        std::optional<TUtf8Art> art = asCp437Art(fileBytes);
        return art ? std::move(art->cp437) : fileBytes;
    }
    TUtf8ArtDecoder decoder;
    const QByteArrayView cells = decoder.feed(fileBytes);
    return decoder.failed() ? fileBytes : cells.toByteArray();
}
