/*
 * Cuts a URL into scheme, network location and rest by searching for delimiters in the text.
 * split_typed_url_head first tidies the input and afterwards checks the network location, while
 * checked_network_location uses QUrl as a validity test and takes its answer from the raw split.
 */
#include "text/url_head.h"

#include <QUrl>

#include <algorithm>

namespace {

bool is_ascii_letter(QChar c)
{
    return c.unicode() < 0x80 && c.isLetter();
}

bool is_scheme_character(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
}

} // namespace

UrlHead split_url_head(const QString &url)
{
    UrlHead head;
    qsizetype start = 0;
    const qsizetype colon = url.indexOf(u':');
    // Testing colon > 0 also guarantees that url[0] exists. Without "//" a host with a port reads
    // as a scheme: "site.fr:80" gives scheme "site.fr" and rest "80".
    if (colon > 0 && is_ascii_letter(url[0])
        && std::all_of(url.begin(), url.begin() + colon, is_scheme_character)) {
        head.scheme = url.left(colon).toLower();
        start = colon + 1;
    }
    if (!QStringView(url).mid(start).startsWith(QLatin1String("//"))) {
        head.rest = url.mid(start);
        return head;
    }
    qsizetype end = url.size();
    for (const QChar delimiter : {u'/', u'?', u'#'}) {
        const qsizetype at = url.indexOf(delimiter, start + 2);
        if (at >= 0)
            end = std::min(end, at);
    }
    head.netloc = url.mid(start + 2, end - start - 2);
    head.rest = url.mid(end);
    return head;
}

UrlHead split_typed_url_head(const QString &url)
{
    QString text = url.contains(QLatin1String("://")) ? url : QStringLiteral("https://") + url;
    qsizetype start = 0;
    while (start < text.size() && text[start].unicode() <= 0x20)
        ++start;
    text = text.mid(start);
    text.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));

    const UrlHead head = split_url_head(text);
    if (head.netloc.contains(QLatin1Char('[')) != head.netloc.contains(QLatin1Char(']')))
        throw UnsplittableUrlError(
            QStringLiteral("URL invalide (IPv6) : %1").arg(url).toStdString());
    // Characters such as U+FF0F FULLWIDTH SOLIDUS turn into URL delimiters under NFKC,
    // which would change the host a browser or HTTP client sees.
    QString plain = head.netloc;
    // These may stand in a network location as written, as in "user@host:80". They are taken out
    // first so that a delimiter found after folding can only come from the folding.
    for (const QChar c : {QLatin1Char('@'), QLatin1Char(':'), QLatin1Char('#'), QLatin1Char('?')})
        plain.remove(c);
    const QString folded = plain.normalized(QString::NormalizationForm_KC);
    if (folded != plain) {
        for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#'),
                              QLatin1Char('@'), QLatin1Char(':')}) {
            if (folded.contains(c))
                throw UnsplittableUrlError(
                    QStringLiteral("URL invalide (caractères trompeurs) : %1")
                        .arg(url)
                        .toStdString());
        }
    }
    return head;
}

std::optional<QString> checked_network_location(const QString &url)
{
    // QUrl counts an empty URL as invalid, so this case is answered before it is asked.
    if (url.isEmpty())
        return QString();
    if (!QUrl(url).isValid())
        return std::nullopt;
    // QUrl lower-cases the host it gives back, so the network location is read from the text.
    return split_url_head(url).netloc;
}
