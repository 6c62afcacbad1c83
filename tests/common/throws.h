// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/errors.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

namespace TThrows {

// The message of the program's exception that the call throws, or nothing when it throws
// none (any other exception goes on to fail the test).
template <typename F>
std::optional<QString> messageOf(F &&call)
{
    try {
        call();
    } catch (const TKelvaneError &error) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace TThrows

// Checks that the statement throws the program's exception and that its message names each
// of the given texts (a file, a folder, a reason).
#define KELVANE_VERIFY_THROWS_NAMING(statement, ...)                                               \
    do {                                                                                           \
        const std::optional<QString> kelvaneThrown = TThrows::messageOf([&] { statement; });       \
        QVERIFY2(kelvaneThrown.has_value(), "nothing was thrown by: " #statement);                 \
        for (const QString &kelvaneNamed : QStringList {__VA_ARGS__})                              \
            QVERIFY2(kelvaneThrown->contains(kelvaneNamed),                                        \
                     qPrintable(QStringLiteral("\"%1\" does not name \"%2\"")                      \
                                    .arg(*kelvaneThrown, kelvaneNamed)));                          \
    } while (false)
