// The readers of the list columns, on any stored text (the file may be edited or damaged).
#include "database/json_string_list.h"
#include "fuzz_support.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_text(data, size);

    const QStringList tolerant = load_string_list(text);
    QStringList strict;
    bool strict_ok = true;
    try {
        strict = parse_string_list(text);
    } catch (const JsonListError &) {
        strict_ok = false;
    }
    if (strict_ok)
        FUZZ_CHECK(strict == tolerant, text);

    // What is written back is read back: empty items dropped, duplicates removed,
    // code-point order.
    QStringList expected;
    for (const QString &item : tolerant) {
        if (!item.isEmpty())
            expected.append(item);
    }
    std::sort(expected.begin(), expected.end(), code_point_less);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const QString dumped = dump_string_list(tolerant);
    QStringList reread;
    try {
        reread = parse_string_list(dumped);
    } catch (const JsonListError &error) {
        fuzz_fail(error.what(), dumped);
    }
    FUZZ_CHECK(reread == expected, dumped);
    FUZZ_CHECK(dump_string_list(reread) == dumped, dumped);
    return 0;
}
