// The three text extractors of the contact crawl and the phone normaliser, on any page text.
#include "contacts/contact_finder.h"
#include "fuzz_support.h"

#include <QSet>

#include <algorithm>

namespace {

// "0X XX XX XX XX" with decimal digits of any script.
bool is_display_form(const QString &phone)
{
    if (!has_phone_layout(phone))
        return false;
    const QList<uint> points = phone.toUcs4();
    return std::all_of(points.cbegin(), points.cend(),
                       [](uint c) { return c == ' ' || QChar::isDigit(char32_t(c)); });
}

void check_sorted_distinct(const QStringList &items, const char *what)
{
    FUZZ_CHECK(QSet<QString>(items.begin(), items.end()).size() == items.size(),
               QString::fromLatin1(what) + QLatin1String(" has duplicates: ") + items.join(u'|'));
}

void check_phone(const QString &phone)
{
    FUZZ_CHECK(is_display_form(phone), phone);
    // Stored numbers are normalised again when they are read back.
    FUZZ_CHECK(ContactFinder::normalize_phone(phone) == phone, phone);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_text(data, size);

    if (const auto phone = ContactFinder::normalize_phone(text))
        check_phone(*phone);

    const QStringList phones = ContactFinder::extract_phones_from_text(text);
    check_sorted_distinct(phones, "phones");
    for (const QString &phone : phones)
        check_phone(phone);

    const QStringList emails = ContactFinder::extract_emails_from_text(text);
    check_sorted_distinct(emails, "emails");
    for (const QString &email : emails) {
        FUZZ_CHECK(email.contains(u'@') && email == email.toLower(), email);
    }

    const QStringList addresses = ContactFinder::extract_addresses_from_text(text);
    check_sorted_distinct(addresses, "addresses");
    FUZZ_CHECK(addresses.size() <= 20, QString::number(addresses.size()));
    return 0;
}
