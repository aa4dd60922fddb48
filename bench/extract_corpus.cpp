/*
 * Builds French-looking HTML pages from a pseudo-random sequence, for benchmarks that need the
 * same kinds of content at several sizes. generate_corpus walks a table of sizes and gives each
 * page its own seed; generate_page writes the head and a menu, adds random blocks until the size
 * is reached, then closes with a footer. The append helpers all write to the end of one string and
 * draw from one Random passed by reference, so each draw moves the sequence on for whatever
 * follows. Adding, removing or reordering a draw therefore changes the rest of that page, but not
 * the other pages, which start from their own seeds.
 */
#include "extract_corpus.h"

#include <QStringList>

#include <array>

namespace {

// xorshift32: a fixed sequence for a given seed, whatever the platform.
class Random
{
public:
    // Zero is a fixed point of the shifts and xors in next(): a zero state would yield 0 for ever,
    // so a zero seed is swapped for a non-zero constant.
    explicit Random(quint32 seed) : m_state(seed ? seed : 0x9E3779B9u) { }

    // Each of the three steps is reversible, so a non-zero state never becomes zero and the result
    // is never 0.
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to bound - 1. The bound must be positive, since 0 would divide by zero; the
    // remainder is taken unsigned so that a draw above the int range cannot come out negative.
    int below(int bound) { return static_cast<int>(next() % static_cast<quint32>(bound)); }
    // With 30, the draws 0 to 29 out of 0 to 99 succeed. One draw is used whether it succeeds or
    // not.
    bool chance(int percent) { return below(100) < percent; }
    template<typename List>
    const auto &pick(const List &items)
    {
        // The list must not be empty. The result refers to an element of the list itself, so the
        // list has to outlive it; the constant lists below do.
        return items[below(static_cast<int>(items.size()))];
    }

private:
    quint32 m_state;
};

// The accented letters take more than one byte in UTF-8, so a page's length in QChar is smaller
// than its size in bytes; this is why generate_page measures encoded text.
const QStringList WORDS = {
    "le",           "la",          "les",        "des",           "une",        "un",
    "et",           "à",           "pour",       "avec",          "sur",        "dans",
    "notre",        "votre",       "équipe",     "société",       "données",    "personnelles",
    "traitement",   "responsable", "accès",      "rectification", "opposition", "conformément",
    "règlement",    "général",     "protection", "informations",  "légales",    "hébergement",
    "éditeur",      "publication", "directeur",  "siège",         "social",     "capital",
    "immatriculée", "registre",    "commerce",   "clients",       "service",    "après-vente",
    "livraison",    "commande",    "produits",   "qualité",       "prix",       "délai",
    "réponse",      "demande",     "formulaire", "été",           "déjà",       "très",
    "où",           "être",        "fenêtre",    "coût",          "naïf",       "Noël",
    "cœur",         "œuvre",       "français",   "entreprise",    "artisan",    "boulangerie",
    "menuiserie",   "cabinet",     "conseil",    "agence",        "immobilier", "location",
    "vente",        "travaux",     "rénovation", "jardin",        "piscine",    "2024",
    "15",           "3",           "100",        "cookies",       "navigation", "site",
    "internet",     "page",
};

const QStringList FIRST_NAMES = {"marie",  "jean",   "sophie", "luc",     "camille", "nicolas",
                                 "élodie", "thomas", "claire", "antoine", "julie",   "pierre"};
const QStringList LAST_NAMES = {"dupont",   "martin", "bernard", "lefevre", "moreau",    "girard",
                                "fournier", "roux",   "blanc",   "garnier", "chevalier", "perrin"};
const QStringList DOMAINS
    = {"cabinet-lefevre.fr", "boulangerie-martin.fr", "agence-sud.com",   "menuiserie-roux.fr",
       "immo-perrin.fr",     "jardins-garnier.net",   "conseil-blanc.eu", "piscines-moreau.fr"};
// Capitalised and abbreviated forms are mixed in so that the street type does not have a single
// spelling.
const QStringList STREET_TYPES = {"rue",   "avenue", "boulevard", "chemin", "impasse", "place",
                                  "route", "allée",  "quai",      "cours",  "Rue",     "BD"};
const QStringList STREET_NAMES
    = {"des Lilas",  "Victor Hugo", "de la République", "du Général de Gaulle", "Jean Jaurès",
       "des Écoles", "Pasteur",     "de la Gare",       "Saint-Michel",         "des Tilleuls"};
const QStringList TOWNS = {"Paris",  "Lyon",          "Marseille",       "Toulouse", "Nantes",
                           "Évreux", "Saint-Étienne", "Aix-en-Provence", "Lille",    "Besançon"};
const QStringList PATHS
    = {"/",           "/contact",           "/a-propos",    "/produits", "/services", "/blog",
       "/actualites", "/mentions-legales",  "/cgv",         "/equipe",   "/faq",      "/panier",
       "/compte",     "/recherche?q=devis", "/plan-du-site"};

// Leading zeros are kept, so the text has exactly `count` characters: two digits may give "07".
// Callers rely on that fixed width for phone pairs, cents and postal codes.
QString digits(Random &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + random.below(10));
    return text;
}

// The digits are drawn before the spelling is chosen. With first = 6 and groups 12, 34, 56, 78,
// the five cases give "06 12 34 56 78", "06.12.34.56.78", "+33 6 12 34 56 78", "0612345678" and
// "06-12-34-56-78"; the international form replaces the leading 0.
QString phone(Random &random)
{
    const QString first = QString::number(1 + random.below(9));
    QStringList groups;
    for (int i = 0; i < 4; ++i)
        groups.append(digits(random, 2));
    switch (random.below(5)) {
    case 0:
        return QStringLiteral("0") + first + QLatin1Char(' ') + groups.join(QLatin1Char(' '));
    case 1:
        return QStringLiteral("0") + first + QLatin1Char('.') + groups.join(QLatin1Char('.'));
    case 2:
        return QStringLiteral("+33 ") + first + QLatin1Char(' ') + groups.join(QLatin1Char(' '));
    case 3:
        return QStringLiteral("0") + first + groups.join(QString());
    default:
        return QStringLiteral("0") + first + QLatin1Char('-') + groups.join(QLatin1Char('-'));
    }
}

QString email(Random &random)
{
    return random.pick(FIRST_NAMES) + QLatin1Char('.') + random.pick(LAST_NAMES) + QLatin1Char('@')
        + random.pick(DOMAINS);
}

// Needs at least one word, because the first character is accessed to capitalise it. A sentence
// starting with a number such as "2024" is left as it is.
QString sentence(Random &random, int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i)
        list.append(random.pick(WORDS));
    QString text = list.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

// About 30% of the links are absolute and the others relative to the site. None is a mailto: or
// tel: link; those come from the contact block alone.
void append_link(QString &html, Random &random)
{
    const QString &path = random.pick(PATHS);
    if (random.chance(30))
        html += QStringLiteral("<a href=\"https://www.%1%2\" rel=\"noopener\">")
                    .arg(random.pick(DOMAINS), path);
    else
        html += QStringLiteral("<a href=\"%1\" class=\"nav-link\">").arg(path);
    html += random.pick(WORDS) + QLatin1Char(' ') + random.pick(WORDS) + QLatin1String("</a>");
}

void append_paragraph(QString &html, Random &random)
{
    html += QLatin1String("<p class=\"texte\">");
    // 2 to 6 sentences, each of 8 to 21 words.
    const int sentences = 2 + random.below(5);
    for (int i = 0; i < sentences; ++i) {
        html += sentence(random, 8 + random.below(14)) + QLatin1Char(' ');
        if (random.chance(25)) {
            append_link(html, random);
            html += QLatin1Char(' ');
        }
        if (random.chance(10))
            html += QLatin1String("<strong>") + random.pick(WORDS) + QLatin1String("</strong> ");
    }
    html += QLatin1String("</p>\n");
}

void append_navigation(QString &html, Random &random)
{
    html += QLatin1String("<nav class=\"menu\"><ul>\n");
    const int items = 12 + random.below(20);
    for (int i = 0; i < items; ++i) {
        html += QLatin1String("  <li class=\"menu-item\">");
        append_link(html, random);
        html += QLatin1String("</li>\n");
    }
    html += QLatin1String("</ul></nav>\n");
}

void append_table(QString &html, Random &random)
{
    html += QStringLiteral("<table class=\"tarifs\"><thead><tr><th>Produit</th><th>Réf.</th>"
                           "<th>Prix TTC</th></tr></thead><tbody>\n");
    // 4 to 15 rows. The values go in through one multi-argument arg() call, which replaces all the
    // markers in a single pass, so inserted text is not searched for markers again.
    const int rows = 4 + random.below(12);
    for (int i = 0; i < rows; ++i)
        html += QStringLiteral("<tr><td>%1 %2</td><td>REF-%3</td><td>%4,%5 €</td></tr>\n")
                    .arg(random.pick(WORDS), random.pick(WORDS), digits(random, 6),
                         QString::number(random.below(900) + 10), digits(random, 2));
    html += QLatin1String("</tbody></table>\n");
}

// The identifiers and prices put long runs of digits in the raw HTML, which the e-mail and phone
// extractors scan before any parsing.
void append_script(QString &html, Random &random)
{
    html += QLatin1String("<script>(function(w,d){var c=d.querySelectorAll('.menu-item');"
                          "for(var i=0;i<c.length;i++){c[i].addEventListener('click',"
                          "function(e){w.dataLayer=w.dataLayer||[];w.dataLayer.push({event:"
                          "'menu',id:");
    html += digits(random, 8);
    html += QLatin1String("});});}})(window,document);\nwindow.__ETAT__={\"produits\":[");
    const int items = 3 + random.below(10);
    for (int i = 0; i < items; ++i) {
        // The separator goes before each item except the first, which leaves no trailing comma.
        if (i > 0)
            html += QLatin1Char(',');
        html += QStringLiteral("{\"id\":%1,\"nom\":\"%2 %3\",\"prix\":%4.%5,\"stock\":%6}")
                    .arg(digits(random, 7), random.pick(WORDS), random.pick(WORDS),
                         QString::number(random.below(500)), digits(random, 2),
                         QString::number(random.below(80)));
    }
    html += QLatin1String("]};</script>\n");
}

void append_image(QString &html, Random &random)
{
    // The array holds 64 characters and a final null; below(64) stops short of the null.
    static const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    html += QLatin1String(
        "<img alt=\"logo\" width=\"64\" height=\"64\" src=\"data:image/png;base64,");
    // 600 to 2999 random characters: the payload has the look of an embedded image but does not
    // encode one.
    const int length = 600 + random.below(2400);
    for (int i = 0; i < length; ++i)
        html += QLatin1Char(BASE64[random.below(64)]);
    html += QLatin1String("==\">\n");
}

// Every block has one e-mail and one phone number in plain text and one postal address; the
// mailto: link, the tel: link and the image are optional.
void append_contact_block(QString &html, Random &random)
{
    const QString mail = email(random);
    const QString number = phone(random);
    html += QLatin1String("<div class=\"contact\">\n<h3>Nous contacter</h3>\n");
    html += QStringLiteral(
                "<p>Écrivez-nous : %1 ou par le <a href=\"/contact\">formulaire</a>.</p>\n")
                .arg(mail);
    html += QStringLiteral("<p>Tél : %1</p>\n").arg(number);
    // A second address is drawn for the link, independently of the one in the text. The marker
    // appears twice and one arg() call fills both places.
    if (random.chance(50))
        html += QStringLiteral("<a href=\"mailto:%1?subject=Demande\">%1</a>\n").arg(email(random));
    // +33 is followed by nine digits, the first from 1 to 9, as in a French number without its
    // leading 0.
    if (random.chance(50))
        html += QStringLiteral("<a href=\"tel:+33%1\">Appeler</a>\n")
                    .arg(QString::number(1 + random.below(9)) + digits(random, 8));
    const QString street = QStringLiteral("%1 %2 %3")
                               .arg(QString::number(1 + random.below(180)),
                                    random.pick(STREET_TYPES), random.pick(STREET_NAMES));
    // The five digits are random and do not correspond to the town.
    const QString town = digits(random, 5) + QLatin1Char(' ') + random.pick(TOWNS);
    // The address either stays on one line in a single element or is split over two paragraphs, so
    // that an extractor meets both layouts.
    if (random.chance(50))
        html += QStringLiteral("<address>%1, %2</address>\n").arg(street, town);
    else
        html += QStringLiteral("<p>%1</p><p>%2</p>\n").arg(street, town);
    // The file name has the shape of an e-mail address without being one.
    if (random.chance(20))
        html += QLatin1String("<img src=\"/img/logo@2x.png\" alt=\"\">\n");
    html += QLatin1String("</div>\n");
}

void append_block(QString &html, Random &random)
{
    // The limits are cumulative and must stay in ascending order. Out of 100 draws they stand for
    // 55 paragraphs, 8 menus, 10 tables, 8 scripts, 3 images, 8 contact blocks, 4 comments and 4
    // headings; a draw of 63, for instance, fails the menu test and gives a table.
    const int kind = random.below(100);
    if (kind < 55)
        append_paragraph(html, random);
    else if (kind < 63)
        append_navigation(html, random);
    else if (kind < 73)
        append_table(html, random);
    else if (kind < 81)
        append_script(html, random);
    else if (kind < 84)
        append_image(html, random);
    else if (kind < 92)
        append_contact_block(html, random);
    else if (kind < 96)
        html += QStringLiteral("<!-- bloc %1 : %2 -->\n")
                    .arg(digits(random, 4), sentence(random, 6));
    else
        html += QStringLiteral("<h2 id=\"s%1\">%2</h2>\n")
                    .arg(digits(random, 3), sentence(random, 4));
}

} // namespace

// The target is a minimum: the last block may overshoot it and the footer comes on top. A target
// smaller than the head and menu skips the loop and still gives a complete page.
CorpusPage generate_page(qsizetype target_bytes, quint32 seed)
{
    Random random(seed);
    QString html
        = QStringLiteral(
              "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">\n"
              "<title>%1</title>\n<meta name=\"viewport\" content=\"width=device-width\">\n"
              "<style>body{font-family:Arial,sans-serif;margin:0}.menu{display:flex}"
              ".menu-item a{color:#123456;text-decoration:none}.contact{padding:1em;"
              "border:1px solid #ddd}@media(max-width:600px){.menu{display:block}}</style>\n"
              "</head><body>\n<header>")
              .arg(sentence(random, 5));
    append_navigation(html, random);
    html += QLatin1String("</header>\n<main>\n");

    qsizetype bytes = html.toUtf8().size();
    while (bytes < target_bytes) {
        const qsizetype before = html.size();
        append_block(html, random);
        // Only the newly added block is encoded, so the cost grows with the page size instead of
        // re-encoding the whole page at each turn.
        bytes += QStringView(html).mid(before).toUtf8().size();
    }

    html += QLatin1String("</main>\n<footer>");
    // This block does not depend on the draws in the loop, so even the smallest page has contacts
    // to find.
    append_contact_block(html, random);
    html += QStringLiteral("<p>© 2024 — Tous droits réservés. <a href=\"/mentions-legales\">"
                           "Mentions légales</a></p></footer>\n</body></html>\n");
    // The running count stops before the footer, so the whole page is measured again. The size
    // must be exact: write_corpus compares it with the number of bytes written. The name is left
    // for the caller to fill in.
    return {QString(), html, html.toUtf8().size()};
}

QList<CorpusPage> generate_corpus()
{
    struct SizeClass
    {
        int kilobytes;
        int pages;
    };
    // Kilobytes and number of pages: 33 pages and a little over 9 MB in all, of which the two
    // largest classes make up about two thirds.
    static constexpr std::array<SizeClass, 8> SIZES = {{
        {10, 6},
        {20, 6},
        {50, 5},
        {100, 5},
        {200, 4},
        {500, 3},
        {1000, 2},
        {2000, 2},
    }};
    QList<CorpusPage> corpus;
    // The seed runs on from one size class to the next, from 1 to 33, so no two pages share one.
    // Changing a page count shifts the seeds of all the later classes and so their content.
    quint32 seed = 1;
    for (const SizeClass &size : SIZES) {
        for (int i = 0; i < size.pages; ++i) {
            CorpusPage page = generate_page(qsizetype(size.kilobytes) * 1024, seed++);
            // The size is padded to four digits, as in "page-0010k-0.html", so that sorting by
            // name, as read_folder does with paths, also sorts by size.
            page.name = QStringLiteral("page-%1k-%2.html")
                            .arg(size.kilobytes, 4, 10, QLatin1Char('0'))
                            .arg(i);
            corpus.append(std::move(page));
        }
    }
    return corpus;
}
