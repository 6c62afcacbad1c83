// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogseams.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>

#include <deque>
#include <variant>

namespace {

using TAnswer = std::variant<QMessageBox::StandardButton, QString, QColor>;

// One queue serves the three kinds of dialog, so answers must be queued in the order the dialogs
// will come up.
std::deque<TAnswer> &queue()
{
    static std::deque<TAnswer> answers;
    return answers;
}

QList<TDialogSeams::TShown> &shown()
{
    static QList<TDialogSeams::TShown> record;
    return record;
}

// The next queued answer when it is of the kind T.
template <typename T>
std::optional<T> takeAnswer()
{
    // Only the front counts: with a color queued before a button, a message box finds no answer
    // and is shown for real, and both answers stay queued.
    if (queue().empty() || !std::holds_alternative<T>(queue().front()))
        return std::nullopt;
    // Copied out first, since pop_front() destroys the element.
    const T answer = std::get<T>(queue().front());
    queue().pop_front();
    return answer;
}

void setInitialFileName(QFileDialog &dialog, const QString &fileName)
{
    if (fileName.isEmpty()) {
        dialog.selectFile(QString());
        return;
    }
    // For "/a/b.txt" the folder opened is "/a" and the selected name "b.txt"; a relative name is
    // resolved against the working folder.
    const QFileInfo info(fileName);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

} // namespace

QMessageBox::StandardButton execMessageBox(QMessageBox &box)
{
    if (const auto answer = takeAnswer<QMessageBox::StandardButton>()) {
        shown().append({box.objectName(), box.windowTitle(), box.text(), QString(), QColor()});
        return *answer;
    }
    return QMessageBox::StandardButton(box.exec());
}

QString execFileDialog(QFileDialog &dialog, const QString &initialName)
{
    setInitialFileName(dialog, initialName);
    // Tests whether an answer was taken, not what it holds: a queued "" comes in here and is
    // returned as a cancelled dialog.
    if (const auto answer = takeAnswer<QString>()) {
        shown().append(
            {dialog.objectName(), dialog.windowTitle(), QString(), initialName, QColor()});
        return *answer;
    }
    // Accepting with nothing selected counts as cancelling, which also keeps constFirst() off an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QColor execColorDialog(QColorDialog &dialog, const QColor &initial)
{
    dialog.setCurrentColor(initial);
    if (const auto answer = takeAnswer<QColor>()) {
        shown().append({dialog.objectName(), dialog.windowTitle(), QString(), QString(), initial});
        return *answer;
    }
    if (dialog.exec() != QDialog::Accepted)
        return QColor();
    return dialog.selectedColor();
}

namespace TDialogSeams {

void queueAnswer(QMessageBox::StandardButton button)
{
    queue().push_back(button);
}

void queueFileName(const QString &path)
{
    queue().push_back(path);
}

void queueColor(const QColor &color)
{
    queue().push_back(color);
}

qsizetype pendingAnswers()
{
    return qsizetype(queue().size());
}

QList<TShown> takeShown()
{
    // Leaves an empty record behind, so each entry is handed out once.
    return std::exchange(shown(), {});
}

void clear()
{
    queue().clear();
    shown().clear();
}

} // namespace TDialogSeams
