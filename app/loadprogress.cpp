// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadprogress.h"

#include "document/document.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

namespace {

qint64 showAfterMs = 1000;

bool isEscape(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

TLoadProgress::TLoadProgress(QWidget *window, QStatusBar *bar, TDocument *document)
    : QObject(window), FWindow(window), FBar(bar), FDocument(document), FTick(new QTimer(this))
{
    connect(document, &TDocument::appended, this, &TLoadProgress::update);
    FTick->setInterval(100);
    connect(FTick, &QTimer::timeout, this, &TLoadProgress::update);
    // A load ends with its old text back (restored(), also when cancelled), or complete.
    connect(document, &TDocument::restored, this, &TLoadProgress::ended);
    connect(document, &TDocument::loadFinished, this, &TLoadProgress::ended);
    connect(document, &TDocument::loadFailed, this, &TLoadProgress::ended);
}

TLoadProgress::~TLoadProgress()
{
    if (!FName.isEmpty())
        qApp->removeEventFilter(this);
}

void TLoadProgress::setShowAfterMs(qint64 ms)
{
    showAfterMs = ms;
}

void TLoadProgress::watch(const QString &path)
{
    if (!FDocument->isLoading())
        return;
    if (FName.isEmpty())
        qApp->installEventFilter(this);
    FName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    FShown = false;
    FClock.start();
    FTick->start();
    update();
}

QString TLoadProgress::message() const
{
    return QStringLiteral("Loading %1: %2%").arg(FName).arg(FDocument->loadPercent());
}

// At every piece and every tick of the clock: the status bar says how far the load has come, also
// when a hint took the bar over since.
void TLoadProgress::update()
{
    if (FName.isEmpty() || !FDocument->isLoading() || FClock.elapsed() < showAfterMs)
        return;
    const QString text = message();
    if (FBar->currentMessage() != text)
        FBar->showMessage(text);
    FShown = true;
}

void TLoadProgress::ended()
{
    if (FName.isEmpty())
        return;
    qApp->removeEventFilter(this);
    FTick->stop();
    if (FShown && FBar->currentMessage().startsWith(QStringLiteral("Loading ") + FName))
        FBar->showMessage(FWindow->statusTip()); // the window's own hint
    FName.clear();
    FShown = false;
}

// Escape for a widget of the window itself: the shortcut check comes first, where taking the
// key keeps a shortcut of the widget (the find bar's Escape) from taking it; then the key.
bool TLoadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        || !watched->isWidgetType() || !isEscape(event)
        || static_cast<QWidget *>(watched)->window() != FWindow || !FDocument->isLoading())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    FDocument->cancelLoading();
    return true;
}
