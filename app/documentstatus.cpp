// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentstatus.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// A long file name is shortened in its middle to this many pixels.
constexpr int kNameWidth = 240;

const QString kUntitled = QStringLiteral("untitled");

// The part after the last slash: "/tmp/a.nfo" gives "a.nfo", and a name without a slash is kept
// whole.
QString shortName(const QString &fileName)
{
    return fileName.isEmpty() ? kUntitled : fileName.section(QLatin1Char('/'), -1);
}

QString zoomText(int zoom)
{
    return QStringLiteral("%1\u00D7").arg(zoom);
}

} // namespace

TDocumentStatus::TDocumentStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paDocumentStatus"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    lbDocumentName = addLabel("lbDocumentName");
    lbReadOnly = addLabel("lbReadOnly");
    lbReadOnly->setText(QStringLiteral("read-only"));
    lbReadOnly->setStatusTip(
        QStringLiteral("The text is read-only: press \"Toggle Read Only\" to change it."));
    lbZoom = addLabel("lbZoom");
    lbZoom->setStatusTip(
        QStringLiteral("The text is shown enlarged: Ctrl+0 shows it at its own size."));
    // Untitled, not modified, editable, 1x: what a new window holds.
    FState.fileName = QStringLiteral("\n"); // differs from every name, so all is shown below
    // Must come after the labels are made, since it writes to all three of them.
    setState(TDocumentState());
}

// Needs the layout to be in place already. The label is a child of this widget and goes with it.
QLabel *TDocumentStatus::addLabel(const char *name)
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    layout()->addWidget(label);
    return label;
}

void TDocumentStatus::setState(const TDocumentState &state)
{
    // An equal state touches no label and sends no event. Every field counts, the encoding's hint
    // too.
    if (state == FState)
        return;
    FState = state;
    const QString name = shortName(state.fileName);
    const QFontMetrics metrics(lbDocumentName->font());
    // Only the name is measured and shortened; the star is added afterwards, so it is not cut out
    // of a long name but comes on top of kNameWidth.
    lbDocumentName->setText(metrics.elidedText(name, Qt::ElideMiddle, kNameWidth)
                            + (state.modified ? QStringLiteral(" *") : QString()));
    lbDocumentName->setToolTip(state.fileName);
    lbDocumentName->setStatusTip(state.modified
                                     ? QStringLiteral("The document has changes not saved yet.")
                                     : QStringLiteral("The document as it was opened or saved."));
    lbReadOnly->setVisible(state.readOnly);
    lbZoom->setText(zoomText(state.zoom));
    lbZoom->setVisible(state.zoom != 1);
    // Made once and then kept. Going from "UTF-8" back to "" only hides the label; its old text
    // stays in it until the next encoding overwrites it.
    if (!state.encoding.isEmpty() && !lbEncoding)
        lbEncoding = addLabel("lbEncoding");
    if (lbEncoding) {
        if (!state.encoding.isEmpty()) {
            lbEncoding->setText(state.encoding);
            lbEncoding->setToolTip(QStringLiteral("Saved as ") + state.encoding);
            lbEncoding->setStatusTip(state.encodingHint);
        }
        lbEncoding->setVisible(!state.encoding.isEmpty());
    }
    // Assistive technology hears each change.
    const auto tell = [this](QAccessible::Event type) {
        // The event lives only for the call, so a function put in its place must not keep the
        // pointer.
        QAccessibleEvent event(this, type);
        sendAccessibleEvent(&event);
    };
    // The new name is set before the event goes out, so a listener that asks for it at once gets
    // the new one. Going from "/a/x.nfo" to "/b/x.nfo" leaves the summary alone and changes only
    // the description, so just the second event is sent.
    if (const QString name = summary(state); name != accessibleName()) {
        setAccessibleName(name);
        tell(QAccessible::NameChanged);
    }
    if (const QString text = description(state); text != accessibleDescription()) {
        setAccessibleDescription(text);
        tell(QAccessible::DescriptionChanged);
    }
}

// Takes the file's short name without eliding it. "/tmp/a.nfo", modified, at zoom 2 and read as
// "UTF-8", gives "a.nfo, modified, zoom 2×, UTF-8".
QString TDocumentStatus::summary(const TDocumentState &state)
{
    QStringList parts {shortName(state.fileName)};
    if (state.modified)
        parts << QStringLiteral("modified");
    if (state.readOnly)
        parts << QStringLiteral("read-only");
    if (state.zoom != 1)
        parts << QStringLiteral("zoom ") + zoomText(state.zoom);
    if (!state.encoding.isEmpty())
        parts << state.encoding;
    return parts.join(QStringLiteral(", "));
}

// The same state gives "The document /tmp/a.nfo, with changes not saved yet, shown at 2 times its
// size, read as UTF-8." The file name is joined on, not put through arg(), so a "%1" in it stays
// as it is.
QString TDocumentStatus::description(const TDocumentState &state)
{
    QString text = state.fileName.isEmpty() ? QStringLiteral("An untitled document")
                                            : QStringLiteral("The document ") + state.fileName;
    text += state.modified ? QStringLiteral(", with changes not saved yet")
                           : QStringLiteral(", as it was opened or saved");
    if (state.readOnly)
        text += QStringLiteral(", read-only");
    if (state.zoom != 1)
        text += QStringLiteral(", shown at %1 times its size").arg(state.zoom);
    if (!state.encoding.isEmpty())
        text += QStringLiteral(", read as ") + state.encoding;
    return text + QLatin1Char('.');
}
