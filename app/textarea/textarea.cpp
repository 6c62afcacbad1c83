// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder: holds the bytes and paints nothing; replaced by the real text area.
#include "textarea.h"

#include "platform/atomicwrite.h"
#include "platform/errors.h"

#include <QFile>

struct TTextArea::TPrivate
{
    QByteArray text;
    bool readOnly = false;
    QColor fg = QColor(192, 192, 192);
    QColor bg = Qt::black;
};

namespace {
QByteArray normalized(const QByteArray &in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out += "\r\n";
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (in[i] == '\n') {
            out += "\r\n";
        } else {
            out += in[i];
        }
    }
    return out;
}
} // namespace

TTextArea::TTextArea(QWidget *parent) : QAbstractScrollArea(parent), d(new TPrivate) { }
TTextArea::~TTextArea() { delete d; }

void TTextArea::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TFileError(QStringLiteral("Cannot read \"%1\": %2.").arg(path, f.errorString()));
    const QByteArray t = normalized(f.readAll());
    if (t == d->text)
        return;
    d->text = t;
    emit textChanged();
}
bool TTextArea::isLoading() const { return false; }
void TTextArea::finishLoading() { }
void TTextArea::saveToFile(const QString &path) { writeFileAtomically(path, d->text); }
void TTextArea::clear() { d->text.clear(); }
void TTextArea::setText(const QByteArray &bytes) { d->text = normalized(bytes); }
QByteArray TTextArea::text() { return d->text; }
void TTextArea::replaceSelection(const QByteArray &bytes)
{
    d->text += bytes;
    emit textChanged();
}
bool TTextArea::isReadOnly() const { return d->readOnly; }
void TTextArea::setReadOnly(bool readOnly) { d->readOnly = readOnly; }
QColor TTextArea::textColor() const { return d->fg; }
void TTextArea::setTextColor(const QColor &color) { d->fg = color; }
QColor TTextArea::backgroundColor() const { return d->bg; }
void TTextArea::setBackgroundColor(const QColor &color) { d->bg = color; }
