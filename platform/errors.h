// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

// The one exception type of the program. Core code throws it with a message for the user
// that names the file and the reason; the guard around every Qt entry point shows it.
class TKelvaneError : public std::exception
{
public:
    explicit TKelvaneError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) { }
    const QString &message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A file could not be read, written, created or removed.
class TFileError : public TKelvaneError
{
public:
    using TKelvaneError::TKelvaneError;
};
