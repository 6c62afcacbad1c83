// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

// The desktop's primary selection (QClipboard::Selection on X11): selecting text offers it to
// other programs, a middle click pastes what it holds. The text area reaches it only through
// this class, so that a test can give the text area one of its own where the platform has
// none (TTextArea::setPrimarySelection()).
class TPrimarySelection
{
public:
    virtual ~TPrimarySelection();

    // Whether the platform has a primary selection at all.
    virtual bool isSupported() const;
    // The text it holds: what a middle click pastes.
    virtual QString text() const;
    // Makes data the primary selection, which owns it from then on and deletes it when
    // something else takes its place; nullptr gives the selection up.
    virtual void setMimeData(QMimeData *data);
};
