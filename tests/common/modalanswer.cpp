// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace TModalAnswer {
namespace {

// Polls for the active modal widget of type T and hands it to the answer. The polling timer
// belongs to the application, so one that is never answered goes with it.
template <typename T>
void whenModal(const std::shared_ptr<TSeen> &seen, std::function<void(T *)> answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, answer, deadline] {
        // The caller can end the polling by clearing armed; the captured shared pointer keeps the
        // record alive until the timer is gone.
        if (!seen->armed) {
            timer->deleteLater();
            return;
        }
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before answering, because the answer may process events, and deleteLater()
            // alone would let another tick answer the same dialog twice.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
            return;
        }
        if (deadline.hasExpired()) {
            qWarning("no modal dialog appeared to be answered");
            timer->deleteLater();
        }
    });
    timer->start();
}

void record(TSeen &seen, QMessageBox *box)
{
    seen.armed = false;
    seen.answered = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.objectName = box->objectName();
    // A box without a default button leaves this field as it was.
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
}

} // namespace

// Call it before the action that opens the box: it returns at once, and the timer fires inside the
// box's event loop while the caller is blocked there.
std::shared_ptr<TSeen> messageBox(QMessageBox::StandardButton button)
{
    auto seen = std::make_shared<TSeen>();
    whenModal<QMessageBox>(seen, [seen, button](QMessageBox *box) {
        // Recorded before the click, since the click closes the box and its owner may then destroy
        // it.
        record(*seen, box);
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            qWarning("the message box has no such button");
    });
    return seen;
}

std::shared_ptr<TSeen> messageBoxEscape()
{
    auto seen = std::make_shared<TSeen>();
    whenModal<QMessageBox>(seen, [seen](QMessageBox *box) {
        record(*seen, box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    return seen;
}

} // namespace TModalAnswer
