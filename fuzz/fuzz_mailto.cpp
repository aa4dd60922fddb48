// The mailto: encoding: the mail client must read back exactly the recipients, the
// subject and the body that were handed over.
//
// Input layout (FuzzedDataProvider strings, each ended by "\ " or the end of the data):
// subject, body, then the addresses.
#include "fuzz_support.h"
#include "mailer/mailto_builder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>

namespace {

bool is_unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
        || c == '.' || c == '-' || c == '~' || c == '/';
}

int upper_hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A component decoded as a mail client does; fails on anything but unreserved characters
// and %XX escapes with upper-case digits, and on bytes that are not UTF-8.
QString decoded(const QString &component, const QString &url)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < component.size(); ++i) {
        const QChar c = component[i];
        FUZZ_CHECK(c.unicode() < 0x80, url);
        const char ascii = static_cast<char>(c.unicode());
        if (is_unreserved(ascii)) {
            bytes.append(ascii);
            continue;
        }
        FUZZ_CHECK(ascii == '%' && i + 2 < component.size(), url);
        const int high = upper_hex(static_cast<char>(component[i + 1].unicode()));
        const int low = upper_hex(static_cast<char>(component[i + 2].unicode()));
        FUZZ_CHECK(high >= 0 && low >= 0, url);
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    const QString text = QString::fromUtf8(bytes);
    FUZZ_CHECK(text.toUtf8() == bytes, url);
    return text;
}

struct Mailto
{
    QString to;
    QString first_key;
    QString first_value;
    QString subject;
    QString body;
};

// "mailto:{to}?{key}={value}&subject={subject}&body={body}", or only subject and body
// after the '?'.
Mailto parsed(const QString &url)
{
    FUZZ_CHECK(url.startsWith(QLatin1String("mailto:")), url);
    const qsizetype question = url.indexOf(u'?');
    FUZZ_CHECK(question > 0, url);
    Mailto mailto;
    mailto.to = decoded(url.mid(7, question - 7), url);
    const QStringList pairs = url.mid(question + 1).split(u'&');
    FUZZ_CHECK(pairs.size() == 2 || pairs.size() == 3, url);
    QStringList values;
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        FUZZ_CHECK(equals > 0, url);
        values << pair.left(equals) << decoded(pair.mid(equals + 1), url);
    }
    if (pairs.size() == 3) {
        mailto.first_key = values.takeFirst();
        mailto.first_value = values.takeFirst();
    }
    FUZZ_CHECK(values[0] == QLatin1String("subject") && values[2] == QLatin1String("body"), url);
    mailto.subject = values[1];
    mailto.body = values[3];
    return mailto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const QString subject = fuzz_text(provider.ConsumeRandomLengthString());
    const QString body = fuzz_text(provider.ConsumeRandomLengthString());
    QStringList addresses;
    while (provider.remaining_bytes() > 0 && addresses.size() < 32)
        addresses << fuzz_text(provider.ConsumeRandomLengthString());

    for (const QString &address : addresses) {
        const QString url = MailtoBuilder::mailto_url(address, subject, body);
        const Mailto mailto = parsed(url);
        FUZZ_CHECK(mailto.first_key.isEmpty(), url);
        FUZZ_CHECK(mailto.to == address && mailto.subject == subject && mailto.body == body, url);
    }

    const QString url = MailtoBuilder::group_mailto_url(addresses, subject, body);
    const Mailto mailto = parsed(url);
    FUZZ_CHECK(mailto.to.isEmpty() && mailto.first_key == QLatin1String("bcc"), url);
    FUZZ_CHECK(mailto.subject == subject && mailto.body == body, url);
    QStringList expected;
    bool separable = true;
    for (const QString &address : addresses) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty())
            expected << trimmed;
        separable = separable && !trimmed.contains(u',');
    }
    // The BCC value is a comma-separated list, so an address holding a comma cannot be told
    // from two; the addresses handed over come from the hygiene filter, which has none.
    if (separable) {
        const QStringList bcc
            = mailto.first_value.isEmpty() ? QStringList() : mailto.first_value.split(u',');
        FUZZ_CHECK(bcc == expected, url);
    }
    return 0;
}
