// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

class QLabel;

// What the status bar says of the document, at its right (the permanent part, beside the
// hints): its file name ("untitled" without one) with "*" while it has changes not saved,
// "read-only" while it is, the zoom while it is not 1x, and the encoding it was read as
// while that is not the plain bytes of code page 437.
struct TDocumentState
{
    QString fileName; // the full name; "" for an untitled document
    bool modified = false;
    bool readOnly = false;
    int zoom = 1;
    QString encoding; // a name ("UTF-8"); "" for the bytes as they are
    QString encodingHint; // the long hint of the encoding's word
    bool operator==(const TDocumentState &) const = default;
};

// The permanent part of the status bar: a label for each of the above, found by name
// (lbDocumentName, lbReadOnly, lbZoom, lbEncoding; the encoding's label is made when an
// encoding is first shown). Assistive technology reads the whole state as the widget's
// accessible name and description, and hears each change (the name and description change
// events).
class TDocumentStatus : public QWidget
{
    Q_OBJECT

public:
    explicit TDocumentStatus(QWidget *parent = nullptr);

    const TDocumentState &state() const { return FState; }
    void setState(const TDocumentState &state);

    // The state in words, as assistive technology reads it.
    static QString summary(const TDocumentState &state);
    static QString description(const TDocumentState &state);

    // Test seam: the name and description change events go through this function. It is
    // QAccessible::updateAccessibility; a test puts its own in to see the events, since the
    // offscreen platform that tests run on passes none on.
    static inline void (*sendAccessibleEvent)(QAccessibleEvent *event)
        = &QAccessible::updateAccessibility;

private:
    QLabel *addLabel(const char *name);

    TDocumentState FState;
    QLabel *lbDocumentName;
    QLabel *lbReadOnly;
    QLabel *lbZoom;
    QLabel *lbEncoding = nullptr;
};
