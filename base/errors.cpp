// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"

#include <cstring>
#include <new>

// Words file errors and the exception in flight as text for the user; the errno form only looks up
// the system's reason and hands it to the form that builds the sentence.
QString fileErrorMessage(const QString &verb, const QString &path, int error)
{
    return fileErrorMessage(verb, path, QString::fromLocal8Bit(std::strerror(error)));
}

QString fileErrorMessage(const QString &verb, const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot %1 \"%2\": %3.").arg(verb, path, reason);
}

QString currentExceptionMessage()
{
    try {
        // Rethrowing lets the clauses below sort by type. std::exception must stay behind the
        // types derived from it, or it would catch them first.
        throw;
    } catch (const TKelvaneError &error) {
        return error.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Not enough memory to complete the operation.");
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}
