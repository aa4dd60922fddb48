#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The fuzz input read as UTF-8, as the engines receive outside text once decoded
// (invalid sequences become U+FFFD).
inline QString fuzz_text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QString fuzz_text(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The layout of a phone's display form, counted in code points (a character outside the
// BMP counts once): five pairs of characters other than spaces, joined by single spaces.
inline bool has_phone_layout(const QString &phone)
{
    const QList<uint> points = phone.toUcs4();
    if (points.size() != 14)
        return false;
    for (int i = 0; i < 14; ++i) {
        if ((i % 3 == 2) != (points[i] == ' '))
            return false;
    }
    return true;
}

// A broken property is a crash for the fuzzer: the input is saved as an artifact.
[[noreturn]] inline void fuzz_fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzz_fail(#condition, (detail));                                                       \
    } while (false)
