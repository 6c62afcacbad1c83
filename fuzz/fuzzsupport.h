// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets share: stopping on a broken property, a scratch folder for targets
// that read files, and taking numbers and pieces off the front of an input.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

// Ends the run with the property and the place when the condition is false; libFuzzer keeps
// the input that did it, and the corpus replay fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailure(__FILE__, __LINE__, #condition, QString());                                \
    } while (false)
// The same with a word on what was seen.
#define FUZZ_CHECK2(condition, detail)                                                             \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFailure(__FILE__, __LINE__, #condition, (detail));                                 \
    } while (false)

[[noreturn]] void fuzzFailure(const char *file, int line, const char *property,
                              const QString &detail);

// Bytes shown for a failure message: printable ASCII as it is, the rest as \xNN.
QString shownBytes(QByteArrayView bytes);

// A folder of this run, made on first use below $KELVANE_FUZZ_SCRATCH or else the current
// folder (with a trailing "/").
QString fuzzScratchFolder();
// Replaces the file's bytes; stops the run when it cannot (that is no finding of the target).
void putFile(const QString &path, QByteArrayView bytes);
// The file's bytes, or a null array when it cannot be read.
QByteArray fileBytes(const QString &path);

// Reads an input from its front: numbers and pieces first, whatever is left is the text.
class TFuzzInput
{
public:
    TFuzzInput(const std::uint8_t *data, std::size_t size)
        : FBytes(reinterpret_cast<const char *>(data), qsizetype(size))
    { }

    // One byte (0 once the input is used up).
    std::uint8_t byte();
    // Two bytes, low byte first.
    std::uint16_t word();
    // A piece of that many bytes (fewer at the end).
    QByteArray take(qsizetype length);
    // What is left.
    QByteArray rest();

private:
    QByteArrayView FBytes;
};

// A small generator of numbers for piece sizes, seeded from the input so that a run repeats.
class TPieceSizes
{
public:
    explicit TPieceSizes(std::uint32_t seed) : FState(seed * 2654435761u + 1u) { }
    // The next size, from 0 to max.
    qsizetype next(qsizetype max);

private:
    std::uint32_t FState;
};
