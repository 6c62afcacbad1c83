// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class TDocumentFile;

// View > Encoding (mmiEncoding): the three tables and UTF-8 as a radio group, the one of the
// document's encoding checked. A choice reads the document's file again through it (after
// the save prompt when the text was changed), or, for a text that has no file, shows the
// bytes held through the chosen table. The choice lasts while its document is open; it is
// also how the file named on the command line is read (--encoding).
class TEncodingCommands : public QObject
{
    Q_OBJECT

public:
    // Adds the submenu at the end of view. leave is the window's way out of the document (it
    // settles, then offers unsaved changes for saving; false when the user stays), open loads
    // a file as the window opens it.
    TEncodingCommands(QMenu *view, TDocumentFile &file, std::function<bool()> leave,
                      std::function<void(const QString &path)> open);

    // How path is to be read: the choice made, while it is for the document open (or no file
    // is open yet); opening another file forgets it.
    std::optional<TEncodingChoice> choiceFor(const QString &path);
    // The choice for the next file, or none (a new text forgets the choice of the file left).
    void setChoice(std::optional<TEncodingChoice> choice) { FChoice = choice; }

    // Reads the document's bytes through the choice.
    void choose(TEncodingChoice choice);

signals:
    // An item of the submenu was chosen.
    void itemClicked(TEncodingChoice choice);

private:
    void showChoice();

    TDocumentFile &FFile;
    std::function<bool()> FLeave;
    std::function<void(const QString &path)> FOpen;
    QMenu *mmiEncoding;
    std::optional<TEncodingChoice> FChoice; // for the next load
};
