// The fraud base's phone normaliser and the typing of pasted list lines ("auto" import).
#include "fraud/fraud_detector.h"
#include "fuzz_support.h"

namespace {

// A stored value is normalised again when it is looked up: normalising must be idempotent,
// or a reported item is never found again.
void check_stored_form(const QString &type, const QString &value)
{
    const QString stored = FraudDetector::normalize_value(type, value);
    FUZZ_CHECK(FraudDetector::normalize_value(type, stored) == stored,
               type + QLatin1String(": ") + value + QLatin1String(" -> ") + stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_text(data, size);

    const QString phone = FraudDetector::normalize_phone(text);
    FUZZ_CHECK(FraudDetector::normalize_phone(phone) == phone,
               text + QLatin1String(" -> ") + phone);

    for (const QString &raw_line : text.split(u'\n')) {
        const QString line = raw_line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto [type, value] = FraudDetector::typed_line(line);
        if (type == QLatin1String("email")) {
            FUZZ_CHECK(value.contains(u'@') && line.contains(value), value);
        } else if (type == QLatin1String("phone")) {
            // A number the pattern recognised is stored in display form.
            FUZZ_CHECK(has_phone_layout(FraudDetector::normalize_phone(value)), value);
        } else {
            FUZZ_CHECK(type == QLatin1String("domain") && !value.contains(u'/'), value);
        }
        check_stored_form(type, value);
    }
    for (const char *type : {"email", "phone", "domain"})
        check_stored_form(QLatin1String(type), text);
    return 0;
}
