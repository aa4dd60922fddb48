// The personal-data lines quoted by the letters, from any search term.
#include "fuzz_support.h"
#include "privacy/data_classifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const PersonalDataClassifier classifier;
    const QString term = fuzz_text(data, size);
    const QString lines = classifier.detect(term);
    FUZZ_CHECK(!lines.isEmpty(), term);
    if (term.trimmed().isEmpty())
        FUZZ_CHECK(lines == PersonalDataClassifier::MISSING_DATA_PLACEHOLDER, lines);
    else
        FUZZ_CHECK(lines.startsWith(QLatin1String("- ")), lines);
    return 0;
}
