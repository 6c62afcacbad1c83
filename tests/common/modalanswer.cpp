// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace TModalAnswer {
namespace {

// Polls for the active modal widget of type T and hands it to the answer.
template<typename T>
void whenModal(std::function<void(T *)> answer)
{
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, deadline, poll] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            answer(dialog);
            *poll = nullptr; // break the cycle
            return;
        }
        if (deadline->hasExpired()) {
            qWarning("no modal dialog appeared to be answered");
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, qApp, *poll);
    };
    QTimer::singleShot(0, qApp, *poll);
}

void record(TSeen &seen, QMessageBox *box)
{
    seen.answered = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.objectName = box->objectName();
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
}

} // namespace

std::shared_ptr<TSeen> messageBox(QMessageBox::StandardButton button)
{
    auto seen = std::make_shared<TSeen>();
    whenModal<QMessageBox>([seen, button](QMessageBox *box) {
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
    whenModal<QMessageBox>([seen](QMessageBox *box) {
        record(*seen, box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    return seen;
}

std::shared_ptr<TSeen> fileDialog(const QString &path)
{
    auto seen = std::make_shared<TSeen>();
    whenModal<QFileDialog>([seen, path](QFileDialog *dialog) {
        seen->answered = true;
        seen->title = dialog->windowTitle();
        seen->objectName = dialog->objectName();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen->initialFile = name ? name->text() : QString();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    return seen;
}

} // namespace TModalAnswer
