#include "search/query_builder.h"

#include "config.h"
#include "text/code_point_order.h"

#include <QSet>

#include <algorithm>
#include <string>

const QRegularExpression
    QueryBuilder::EMAIL_RE(QStringLiteral("[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"));

const QRegularExpression
    QueryBuilder::PHONE_RE(QStringLiteral("(?:(?:\\+|00)33[\\s.\\-]?[1-9](?:[\\s.\\-]?\\d{2}){4}"
                                          "|0[1-9](?:[\\s.\\-]?\\d{2}){4})"),
                           QRegularExpression::UseUnicodePropertiesOption);

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "site:a OR site:b OR ..."
QString site_terms(const QStringList &domains)
{
    QStringList terms;
    for (const QString &domain : domains)
        terms << QStringLiteral("site:") + domain;
    return terms.join(QStringLiteral(" OR "));
}

std::u32string code_points(const QString &text)
{
    std::u32string points;
    for (const uint c : text.toUcs4())
        points += static_cast<char32_t>(c);
    return points;
}

QString from_code_points(const std::u32string &points)
{
    return QString::fromUcs4(points.data(), qsizetype(points.size()));
}

// Consecutive two-character groups over the whole text, joined by the separator; an odd
// length leaves a last group of one character. Counts code points, not UTF-16 units.
QString grouped(const std::u32string &points, QChar separator)
{
    QStringList groups;
    for (std::size_t i = 0; i < points.size(); i += 2)
        groups << from_code_points(points.substr(i, 2));
    return groups.join(separator);
}

// Form encoding: a space becomes "+", ASCII letters, digits and "_.-~" stay, every
// other UTF-8 byte is written %XX in upper case.
QString form_encode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            encoded += QLatin1Char('+');
        } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
                   || (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-'
                   || byte == '~') {
            encoded += QLatin1Char(c);
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(hex[byte >> 4]);
            encoded += QLatin1Char(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

struct Engine
{
    QString name;
    QString host;
    QString path;
    QString key;
};

const QList<Engine> &engines()
{
    static const QList<Engine> list = {
        {QStringLiteral("Google"), GOOGLE_HOST, QStringLiteral("/search"), QStringLiteral("q")},
        {QStringLiteral("Bing"), BING_HOST, QStringLiteral("/search"), QStringLiteral("q")},
        {QStringLiteral("DuckDuckGo"), DUCKDUCKGO_HOST, QStringLiteral("/"), QStringLiteral("q")},
        {QStringLiteral("Qwant"), QWANT_HOST, QStringLiteral("/"), QStringLiteral("q")},
        {QStringLiteral("Yahoo"), YAHOO_HOST, QStringLiteral("/search"), QStringLiteral("p")},
        {QStringLiteral("Brave"), BRAVE_HOST, QStringLiteral("/search"), QStringLiteral("q")},
        {QStringLiteral("Startpage"), STARTPAGE_HOST, QStringLiteral("/sp/search"),
         QStringLiteral("query")},
        {QStringLiteral("Mojeek"), MOJEEK_HOST, QStringLiteral("/search"), QStringLiteral("q")},
        {QStringLiteral("Ecosia"), ECOSIA_HOST, QStringLiteral("/search"), QStringLiteral("q")},
        {QStringLiteral("WebCrawler"), WEBCRAWLER_HOST, QStringLiteral("/serp"),
         QStringLiteral("q")},
    };
    return list;
}

} // namespace

QString QueryBuilder::classify_input(const QString &keyword) const
{
    if (EMAIL_RE.match(keyword).hasMatch())
        return QStringLiteral("email");
    if (PHONE_RE.match(keyword).hasMatch())
        return QStringLiteral("phone");
    return QStringLiteral("keyword");
}

QStringList QueryBuilder::phone_variants(const QString &keyword) const
{
    std::u32string raw;
    for (const char32_t c : code_points(keyword)) {
        if (c == U'+' || QChar::isDigit(c))
            raw += c;
    }

    QSet<QString> variants;
    variants << keyword.trimmed();

    const QString raw_text = from_code_points(raw);
    if (raw.starts_with(U"+33")) {
        const std::u32string local = U"0" + raw.substr(3);
        variants << raw_text << from_code_points(local) << grouped(local, QLatin1Char(' '))
                 << grouped(local, QLatin1Char('.'));
    } else if (raw.starts_with(U'0') && raw.size() == 10) {
        variants << raw_text << QStringLiteral("+33") + raw_text.mid(1)
                 << grouped(raw, QLatin1Char(' ')) << grouped(raw, QLatin1Char('.'));
    }

    variants.remove(QString());
    QStringList sorted(variants.cbegin(), variants.cend());
    std::sort(sorted.begin(), sorted.end(), code_point_less);
    return sorted;
}

QList<QueryTemplate> QueryBuilder::build_queries(const QString &keyword) const
{
    const QString term = keyword.trimmed();
    if (term.isEmpty())
        return {};

    const QString q = quoted(term);
    QList<QueryTemplate> templates = {
        {QStringLiteral("Web exact"), q, QStringLiteral("web")},
        {QStringLiteral("PDF publics"), q + QStringLiteral(" filetype:pdf"), QStringLiteral("pdf")},
        {QStringLiteral("Réseaux publics"),
         q + QLatin1Char(' ')
             + site_terms(
                 {FACEBOOK_DOMAIN, LINKEDIN_DOMAIN, INSTAGRAM_DOMAIN, TIKTOK_DOMAIN, X_DOMAIN}),
         QStringLiteral("social")},
        {QStringLiteral("Forums"), q + QStringLiteral(" forum OR discussion OR commentaire"),
         QStringLiteral("forum")},
        {QStringLiteral("Archives"), q + QStringLiteral(" archive OR \"Wayback Machine\""),
         QStringLiteral("archive")},
        {QStringLiteral("Documents"),
         q + QStringLiteral(" filetype:doc OR filetype:docx OR filetype:xls OR filetype:xlsx"),
         QStringLiteral("document")},
        {QStringLiteral("Mentions RGPD"),
         q
             + QStringLiteral(" \"mentions légales\" OR rgpd OR dpo OR "
                              "\"politique de confidentialité\""),
         QStringLiteral("privacy")},
        {QStringLiteral("Images publiques"),
         q + QStringLiteral(" image OR photo OR avatar OR profil"), QStringLiteral("image")},
        {QStringLiteral("Fichiers texte"),
         q + QStringLiteral(" filetype:txt OR filetype:csv OR filetype:log"),
         QStringLiteral("document")},
        {QStringLiteral("Sites professionnels"),
         q
             + QStringLiteral(" entreprise OR société OR association OR adresse OR téléphone OR "
                              "contact"),
         QStringLiteral("pro")},
        {QStringLiteral("Presse et annonces"),
         q + QStringLiteral(" presse OR avis OR annonce OR communiqué"), QStringLiteral("news")},
    };

    const QString kind = classify_input(keyword);
    if (kind == QLatin1String("phone")) {
        const QString social
            = site_terms({FACEBOOK_DOMAIN, LINKEDIN_DOMAIN, INSTAGRAM_DOMAIN, TIKTOK_DOMAIN});
        for (const QString &variant : phone_variants(keyword)) {
            const QString qv = quoted(variant);
            templates
                << QueryTemplate {QStringLiteral("Téléphone exact ") + variant, qv,
                                  QStringLiteral("phone")}
                << QueryTemplate {QStringLiteral("Spam appel ") + variant,
                                  qv
                                      + QStringLiteral(" spam OR arnaque OR démarchage OR "
                                                       "signalement OR \"appel indésirable\""),
                                  QStringLiteral("phone")}
                << QueryTemplate {QStringLiteral("Annuaires ") + variant,
                                  qv
                                      + QStringLiteral(" annuaire OR \"pages jaunes\" OR "
                                                       "\"pages blanches\""),
                                  QStringLiteral("phone")}
                << QueryTemplate {QStringLiteral("Réseaux ") + variant,
                                  qv + QLatin1Char(' ') + social, QStringLiteral("social")}
                << QueryTemplate {QStringLiteral("Archives ") + variant,
                                  QStringLiteral("site:") + WAYBACK_HOST + QLatin1Char(' ') + qv,
                                  QStringLiteral("archive")};
        }
    } else if (kind == QLatin1String("email")) {
        templates << QueryTemplate {QStringLiteral("Email fuite publique"),
                                    q + QStringLiteral(" leak OR dump OR paste OR spam OR liste"),
                                    QStringLiteral("risk")}
                  << QueryTemplate {
                         QStringLiteral("Email réseaux"),
                         q + QLatin1Char(' ')
                             + site_terms({FACEBOOK_DOMAIN, LINKEDIN_DOMAIN, INSTAGRAM_DOMAIN}),
                         QStringLiteral("social")};
    }
    return templates;
}

QList<EngineUrl> QueryBuilder::engine_urls(const QString &query) const
{
    const QString encoded = form_encode(query);
    QList<EngineUrl> urls;
    for (const Engine &engine : engines()) {
        urls << EngineUrl {engine.name,
                           QStringLiteral("https://") + engine.host + engine.path + QLatin1Char('?')
                               + engine.key + QLatin1Char('=') + encoded};
    }
    return urls;
}
