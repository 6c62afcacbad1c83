// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's File > Properties...: the record at the end of the document's file.
#include "mKelvane.h"

#include "app/mNFOProperties.h"
#include "document/document.h"

void TKelvane::mmiPropertiesClick()
{
    document()->finishLoading();
    TNFOProperties properties(document()->sauce(), this);
    properties.exec();
}
