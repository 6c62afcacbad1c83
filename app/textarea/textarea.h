// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>
#include <QString>

// The document's text area (the main window's meNFOFile). It holds the document as bytes:
// code page 437, lines separated by CR LF, never a lone CR or LF. It shows each byte as the
// glyph of its code in the widget's font, edits with the usual keys and context menu, and
// fires textChanged() on every change made by the user, on replaceSelection() and on a load
// that changed the text; never on clear() or on a load of identical text.
//
// Big files load in pieces: loadFromFile() puts in the first piece at once and the rest from
// the event loop. Everything that needs the whole document (editing, copying, saving, text())
// first finishes the load.
class TTextArea : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TTextArea(QWidget *parent = nullptr);
    ~TTextArea() override;

    // Reads the file whole, turning every lone CR and lone LF into CR LF. Throws TFileError
    // (file and reason) when the file cannot be opened, is a folder or is too large; the text
    // stays as it was then. When the new text equals the current one nothing happens. When
    // the load goes on in pieces, isLoading() is true until loadFinished() or loadFailed().
    void loadFromFile(const QString &path);
    bool isLoading() const;
    // Completes a load in progress at once (its signals are emitted before this returns).
    void finishLoading();

    // Writes the text exactly as held to the file (through a temporary file and a rename).
    // Throws TFileError naming the file and the reason.
    void saveToFile(const QString &path);

    // The text becomes empty; textChanged() is not emitted.
    void clear();
    // Sets the text (normalizing line breaks) without emitting textChanged(); for the
    // start-up text.
    void setText(const QByteArray &bytes);
    // The whole text, lines separated by CR LF.
    QByteArray text();

    // Puts the bytes in place of the selection (or at the caret); the caret stands behind
    // them; textChanged() is emitted. Not undoable.
    void replaceSelection(const QByteArray &bytes);

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

signals:
    void textChanged();
    // A load that went on in pieces is complete; textChanged() came first if the text changed.
    void loadFinished();
    // A load that went on in pieces failed; the previous text is back.
    void loadFailed(const QString &message);

private:
    struct TPrivate;
    TPrivate *d;
};
