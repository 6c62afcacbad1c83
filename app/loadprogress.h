// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QStatusBar;
class QWidget;
class QTimer;
class TDocument;

// A document loading in pieces from the event loop: once the load has taken longer than a
// second, the status bar shows how far it has come ("Loading NAME: 45%"), and Escape pressed
// in the window stops it, the document before it staying as it was (TDocument::cancelLoading).
// Keys go to the window's widgets as usual otherwise; a dialog or menu of its own keeps its
// Escape.
class TLoadProgress : public QObject
{
    Q_OBJECT

public:
    TLoadProgress(QWidget *window, QStatusBar *bar, TDocument *document);
    ~TLoadProgress() override;

    // The document has started to load this file in pieces.
    void watch(const QString &path);

    // For tests: how long a load goes on before its progress is shown, 1000 ms unless set;
    // 0 shows it from the start of the load on.
    static void setShowAfterMs(qint64 ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void ended();
    QString message() const;

    QWidget *FWindow;
    QStatusBar *FBar;
    TDocument *FDocument;
    QString FName; // the file's name without its folder; "" while nothing loads
    QElapsedTimer FClock;
    bool FShown = false;
    QTimer *FTick; // a load read by workers appends no pieces: the bar follows it on a clock
};
