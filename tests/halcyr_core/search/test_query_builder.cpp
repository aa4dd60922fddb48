/*
 * Checks the path from a typed term to search urls. A term is classed as keyword, email or phone,
 * a phone number is rewritten into its usual spellings, and the term becomes a list of labelled
 * queries whose length depends on that class. Each query is then form-encoded into one url per
 * engine. The tests compare exact strings and exact order, because callers combine templates and
 * engines by position.
 */
#include "config.h"
#include "search/query_builder.h"

#include <QtTest>

class TestQueryBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_input_data();
    void classify_input();
    void phone_variants_data();
    void phone_variants();
    void build_queries_count_data();
    void build_queries_count();
    void base_templates_of_a_term();
    void phone_templates_follow_the_sorted_variants();
    void email_templates();
    void engine_urls_order_and_form();
    void form_encoding_data();
    void form_encoding();

private:
    // Called repeatedly across table rows, so results must depend on the argument alone.
    QueryBuilder m_builder;
};

// Email is tested for before phone, and keyword is the fallback, also for empty and blank terms.
// Both patterns are searched for anywhere in the text, so surrounding words do not matter.
void TestQueryBuilder::classify_input_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << "keyword";
    QTest::newRow("blank") << "   "
                           << "keyword";
    QTest::newRow("plain word") << "dupont"
                                << "keyword";
    QTest::newRow("name") << "Jean Dupont"
                          << "keyword";
    QTest::newRow("email") << "jean.dupont@exemple.fr"
                           << "email";
    QTest::newRow("email inside text") << "mon adresse jean@exemple.fr ici"
                                       << "email";
    // Holds a valid number as well, yet the address wins; build_queries then adds email templates
    // and no phone ones.
    QTest::newRow("email and phone") << "jean@exemple.fr 06 12 34 56 78"
                                     << "email";
    // An address needs a dot and an ending after the host name to count.
    QTest::newRow("email without tld") << "jean@exemple"
                                       << "keyword";
    QTest::newRow("spaced phone") << "06 12 34 56 78"
                                  << "phone";
    QTest::newRow("dotted phone") << "06.12.34.56.78"
                                  << "phone";
    QTest::newRow("dashed phone") << "06-12-34-56-78"
                                  << "phone";
    QTest::newRow("compact phone") << "0612345678"
                                   << "phone";
    QTest::newRow("international") << "+33 6 12 34 56 78"
                                   << "phone";
    QTest::newRow("0033 prefix") << "0033 6 12 34 56 78"
                                 << "phone";
    // Nine digits after +33 complete a match, and the extra 9 behind them does not undo it.
    QTest::newRow("one digit too many") << "+33 6 12 34 56 789"
                                        << "phone";
    // Only eight digits follow +33 here, one fewer than the pattern needs.
    QTest::newRow("one digit short") << "+33 1 23 45 67 8"
                                     << "keyword";
    QTest::newRow("phone inside text") << "tel 06 12 34 56 78 bureau"
                                       << "phone";
    // U+00A0 and U+202F count as separators just as a plain space does, which matters for numbers
    // pasted from typeset text.
    QTest::newRow("no-break spaces")
        << QString::fromUtf8("06\u00a012\u00a034\u202f56 78") << "phone";
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("06 ١٢ ٣٤ ٥٦ ٧٨") << "phone";
    // After a leading 0 the next digit may not be another 0; the 0033 prefix above is a separate
    // form.
    QTest::newRow("leading 00 digit") << "00 12 34 56 78"
                                      << "keyword";
    // At most one separator may stand between two digit groups.
    QTest::newRow("two separators") << "06  12 34 56 78"
                                    << "keyword";
}

void TestQueryBuilder::classify_input()
{
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QCOMPARE(m_builder.classify_input(term), expected);
}

// The list holds the trimmed term plus the spellings derived from its digits, without repeats and
// sorted by character code. Space sorts before the dot, the dot before digits, and + before digits
// too, which explains why "+33 6..." precedes "+336..." and "06 12" precedes "06.12".
void TestQueryBuilder::phone_variants_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("blank") << "  \t " << QStringList();
    QTest::newRow("word") << "dupont" << QStringList {"dupont"};
    // Four entries, not five, because the term already is the spaced spelling and is listed once.
    QTest::newRow("spaced local") << "06 12 34 56 78"
                                  << QStringList {"+33612345678", "06 12 34 56 78",
                                                  "06.12.34.56.78", "0612345678"};
    QTest::newRow("compact local, padded")
        << "  0612345678 "
        << QStringList {"+33612345678", "06 12 34 56 78", "06.12.34.56.78", "0612345678"};
    // The term differs from the four derived spellings, so it is added as a fifth.
    QTest::newRow("international")
        << "+33 6 12 34 56 78"
        << QStringList {"+33 6 12 34 56 78", "+33612345678", "06 12 34 56 78", "06.12.34.56.78",
                        "0612345678"};
    // Classed as a phone, but the digits start with 0033 and not with +33 or a ten-digit local
    // form, so nothing is derived.
    QTest::newRow("0033 keeps only itself")
        << "0033 6 12 34 56 78" << QStringList {"0033 6 12 34 56 78"};
    // The +33 branch does not check the length: ten digits follow the prefix, the local form gets
    // eleven, and grouping by two leaves a single 9 at the end.
    QTest::newRow("international, odd length")
        << "+33 6 12 34 56 789"
        << QStringList {"+33 6 12 34 56 789", "+336123456789", "06 12 34 56 78 9",
                        "06.12.34.56.78.9", "06123456789"};
    // The digits are taken out of the text, while the full text stays as a variant and sorts last
    // because letters follow digits.
    QTest::newRow("number inside text")
        << "tel 06 12 34 56 78 bureau"
        << QStringList {"+33612345678", "06 12 34 56 78", "06.12.34.56.78", "0612345678",
                        "tel 06 12 34 56 78 bureau"};
    // Without +33 the number must have exactly ten digits, so eleven yield just the term.
    QTest::newRow("local, eleven digits") << "06 12 34 56 78 9" << QStringList {"06 12 34 56 78 9"};
    // There are ten digits, but the leading zero is not the ASCII 0, so no local or +33 spelling
    // is made.
    QTest::newRow("arabic-indic digits kept as written")
        << QString::fromUtf8("٠٦١٢٣٤٥٦٧٨") << QStringList {QString::fromUtf8("٠٦١٢٣٤٥٦٧٨")};
    // Ten code points although the last two digits take two UTF-16 units each; a group
    // never splits a surrogate pair.
    QTest::newRow("digits outside the BMP")
        << QString::fromUtf8("06123456\U0001D7D5\U0001D7D6")
        << QStringList {QString::fromUtf8("+336123456\U0001D7D5\U0001D7D6"),
                        QString::fromUtf8("06 12 34 56 \U0001D7D5\U0001D7D6"),
                        QString::fromUtf8("06.12.34.56.\U0001D7D5\U0001D7D6"),
                        QString::fromUtf8("06123456\U0001D7D5\U0001D7D6")};
}

void TestQueryBuilder::phone_variants()
{
    QFETCH(QString, term);
    QFETCH(QStringList, expected);
    QCOMPARE(m_builder.phone_variants(term), expected);
}

// Counts are 11 base templates, plus 2 for an email or 5 for each variant of a phone: 11 + 5 * 4 =
// 31 for the local number and 11 + 5 * 5 = 36 for the international one.
void TestQueryBuilder::build_queries_count_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("count");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blank") << " \t\n " << 0;
    QTest::newRow("keyword") << "dupont" << 11;
    QTest::newRow("email") << "jean.dupont@exemple.fr" << 13;
    // Stays at 13 because the email class excludes the phone blocks.
    QTest::newRow("email and phone") << "jean@exemple.fr 06 12 34 56 78" << 13;
    QTest::newRow("local phone") << "06 12 34 56 78" << 31;
    QTest::newRow("international phone") << "+33 6 12 34 56 78" << 36;
    QTest::newRow("0033 phone") << "0033 6 12 34 56 78" << 16;
    // The surrounding text makes the term a fifth variant, hence 36 rather than 31.
    QTest::newRow("phone inside text") << "tel 06 12 34 56 78 bureau" << 36;
}

void TestQueryBuilder::build_queries_count()
{
    QFETCH(QString, term);
    QFETCH(int, count);
    QCOMPARE(m_builder.build_queries(term).size(), count);
}

// The three lists are parallel and follow the builder's order. The padded term shows that trimming
// happens before the quotes are added.
void TestQueryBuilder::base_templates_of_a_term()
{
    const QList<QueryTemplate> templates = m_builder.build_queries("  Jean Dupont  ");
    QCOMPARE(templates.size(), 11);

    const QStringList labels = {"Web exact",         "PDF publics",
                                "Réseaux publics",   "Forums",
                                "Archives",          "Documents",
                                "Mentions RGPD",     "Images publiques",
                                "Fichiers texte",    "Sites professionnels",
                                "Presse et annonces"};
    const QStringList types = {"web",     "pdf",   "social",   "forum", "archive", "document",
                               "privacy", "image", "document", "pro",   "news"};
    const QString q = "\"Jean Dupont\"";
    const QStringList queries = {
        q,
        q + " filetype:pdf",
        q
            + " site:facebook.com OR site:linkedin.com OR site:instagram.com OR site:tiktok.com"
              " OR site:x.com",
        q + " forum OR discussion OR commentaire",
        q + " archive OR \"Wayback Machine\"",
        q + " filetype:doc OR filetype:docx OR filetype:xls OR filetype:xlsx",
        q + " \"mentions légales\" OR rgpd OR dpo OR \"politique de confidentialité\"",
        q + " image OR photo OR avatar OR profil",
        q + " filetype:txt OR filetype:csv OR filetype:log",
        q + " entreprise OR société OR association OR adresse OR téléphone OR contact",
        q + " presse OR avis OR annonce OR communiqué",
    };
    // The size check above keeps the indexes of all three lists in range.
    for (int i = 0; i < templates.size(); ++i) {
        QCOMPARE(templates[i].label, labels[i]);
        QCOMPARE(templates[i].query, queries[i]);
        QCOMPARE(templates[i].source_type, types[i]);
    }
}

// Each variant contributes five consecutive templates after the base ones, in the order
// phone_variants returns.
void TestQueryBuilder::phone_templates_follow_the_sorted_variants()
{
    const QList<QueryTemplate> templates = m_builder.build_queries("06 12 34 56 78");
    const QStringList variants = m_builder.phone_variants("06 12 34 56 78");
    QCOMPARE(templates.size(), 11 + 5 * variants.size());

    for (int v = 0; v < variants.size(); ++v) {
        const QString &variant = variants[v];
        const QString qv = '"' + variant + '"';
        // For variant 1 this is templates 16 to 20.
        const QList<QueryTemplate> block = templates.mid(11 + 5 * v, 5);
        QCOMPARE(block[0].label, "Téléphone exact " + variant);
        // For the variant equal to the term, this query is identical to the base "Web exact"
        // query, so both lead to the same urls.
        QCOMPARE(block[0].query, qv);
        QCOMPARE(block[0].source_type, "phone");
        QCOMPARE(block[1].label, "Spam appel " + variant);
        QCOMPARE(block[1].query,
                 qv
                     + " spam OR arnaque OR démarchage OR signalement OR "
                       "\"appel indésirable\"");
        QCOMPARE(block[1].source_type, "phone");
        QCOMPARE(block[2].label, "Annuaires " + variant);
        QCOMPARE(block[2].query, qv + " annuaire OR \"pages jaunes\" OR \"pages blanches\"");
        QCOMPARE(block[2].source_type, "phone");
        QCOMPARE(block[3].label, "Réseaux " + variant);
        // This site list is shorter than the base "Réseaux publics" one, which also has x.com; the
        // email list is shorter still.
        QCOMPARE(block[3].query,
                 qv
                     + " site:facebook.com OR site:linkedin.com OR "
                       "site:instagram.com OR site:tiktok.com");
        QCOMPARE(block[3].source_type, "social");
        QCOMPARE(block[4].label, "Archives " + variant);
        // Here the site filter stands before the quoted number, unlike in the other blocks.
        QCOMPARE(block[4].query, "site:" + WAYBACK_HOST + " " + qv);
        QCOMPARE(block[4].source_type, "archive");
    }
}

void TestQueryBuilder::email_templates()
{
    const QList<QueryTemplate> templates = m_builder.build_queries("jean.dupont@exemple.fr");
    QCOMPARE(templates.size(), 13);
    // Indexes 0 to 10 hold the base templates, so the email ones start at 11.
    QCOMPARE(templates[11].label, "Email fuite publique");
    QCOMPARE(templates[11].query,
             "\"jean.dupont@exemple.fr\" leak OR dump OR paste OR spam OR liste");
    QCOMPARE(templates[11].source_type, "risk");
    QCOMPARE(templates[12].label, "Email réseaux");
    QCOMPARE(templates[12].query,
             "\"jean.dupont@exemple.fr\" site:facebook.com OR "
             "site:linkedin.com OR site:instagram.com");
    QCOMPARE(templates[12].source_type, "social");
}

void TestQueryBuilder::engine_urls_order_and_form()
{
    // The "PDF publics" query of the term jean dupont.
    const QueryTemplate pdf = m_builder.build_queries("jean dupont").at(1);
    QCOMPARE(pdf.query, "\"jean dupont\" filetype:pdf");
    const QList<EngineUrl> urls = m_builder.engine_urls(pdf.query);
    const QString encoded = "%22jean+dupont%22+filetype%3Apdf";
    // Order is part of the contract, since rows elsewhere are addressed as template * 10 + engine.
    // Path and parameter name vary by engine: p for Yahoo, query for Startpage, q for the rest.
    const QList<EngineUrl> expected = {
        {"Google", "https://" + GOOGLE_HOST + "/search?q=" + encoded},
        {"Bing", "https://" + BING_HOST + "/search?q=" + encoded},
        {"DuckDuckGo", "https://" + DUCKDUCKGO_HOST + "/?q=" + encoded},
        {"Qwant", "https://" + QWANT_HOST + "/?q=" + encoded},
        {"Yahoo", "https://" + YAHOO_HOST + "/search?p=" + encoded},
        {"Brave", "https://" + BRAVE_HOST + "/search?q=" + encoded},
        {"Startpage", "https://" + STARTPAGE_HOST + "/sp/search?query=" + encoded},
        {"Mojeek", "https://" + MOJEEK_HOST + "/search?q=" + encoded},
        {"Ecosia", "https://" + ECOSIA_HOST + "/search?q=" + encoded},
        {"WebCrawler", "https://" + WEBCRAWLER_HOST + "/serp?q=" + encoded},
    };
    QCOMPARE(urls.size(), expected.size());
    for (int i = 0; i < urls.size(); ++i) {
        QCOMPARE(urls[i].name, expected[i].name);
        QCOMPARE(urls[i].url, expected[i].url);
    }
}

// This is form encoding: a plain space becomes + and a literal + becomes %2B, so the two stay
// distinguishable. Letters, digits and _ . - ~ pass through; other characters are written as the
// upper-case hex of their UTF-8 bytes.
void TestQueryBuilder::form_encoding_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("unreserved kept") << "AZaz09_.-~"
                                     << "AZaz09_.-~";
    QTest::newRow("space and plus") << "a b+c"
                                    << "a+b%2Bc";
    QTest::newRow("reserved") << "site:x.com/a?b=c&d#e"
                              << "site%3Ax.com%2Fa%3Fb%3Dc%26d%23e";
    QTest::newRow("percent and quote") << "100% \"x\""
                                       << "100%25+%22x%22";
    QTest::newRow("accents") << "société é"
                             << "soci%C3%A9t%C3%A9+%C3%A9";
    // The + is reserved for U+0020. A tab becomes %09 and a no-break space its two bytes, %C2%A0.
    QTest::newRow("other white space") << QString::fromUtf8("a\tb\u00a0c") << "a%09b%C2%A0c";
    // One code point, two UTF-16 units, four UTF-8 bytes: encoding the units separately would
    // break the character.
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F600") << "%F0%9F%98%80";
    QTest::newRow("at sign") << "jean@exemple.fr"
                             << "jean%40exemple.fr";
}

void TestQueryBuilder::form_encoding()
{
    QFETCH(QString, query);
    QFETCH(QString, encoded);
    const QList<EngineUrl> urls = m_builder.engine_urls(query);
    // Checking the first and last engine shows that the same encoding reaches both ends of the
    // list.
    QCOMPARE(urls.first().url, "https://" + GOOGLE_HOST + "/search?q=" + encoded);
    QCOMPARE(urls.last().url, "https://" + WEBCRAWLER_HOST + "/serp?q=" + encoded);
}

QTEST_GUILESS_MAIN(TestQueryBuilder)
#include "test_query_builder.moc"
