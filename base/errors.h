// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception type of the program. Core code throws it with a message for the user
// that names the file and the reason; the guard around every Qt entry point shows it.
class TKelvaneError : public std::exception
{
public:
    explicit TKelvaneError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8())
    { }
    const QString &message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A file could not be read, written, created or removed; with the errno value when there is
// one, so that a caller can tell a missing file from an unreadable one.
class TFileError : public TKelvaneError
{
public:
    explicit TFileError(QString message, int code = 0)
        : TKelvaneError(std::move(message)), FCode(code)
    { }
    int code() const noexcept { return FCode; }

private:
    int FCode;
};

// "Cannot <verb> "<path>": <reason>." for an errno value: the one wording of file errors
// ("read", "write", "create", "delete", ...).
QString fileErrorMessage(const QString &verb, const QString &path, int error);
// The same with a reason in words.
QString fileErrorMessage(const QString &verb, const QString &path, const QString &reason);

// The message for the user of the exception being handled; call it only inside a catch
// block. Ours carry their message; running out of memory and anything else are worded here.
QString currentExceptionMessage();
