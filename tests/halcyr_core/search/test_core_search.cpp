/*
 * Checks how search rows are reduced and labelled: the domain taken from a url, the removal of
 * duplicates, and the flags derived from a row's text. Some tests feed hand-written rows straight
 * into a single step. Others run a term through the real PublicSearchEngine and hand its rows to
 * prepare_results, which drops duplicates and fills in flags and domain. The expected counts in
 * that second group therefore depend on the engine's templates, eleven for a plain word and more
 * for phones and emails, each crossed with ten engines.
 */
#include "search/core_search.h"
#include "search/public_search_engine.h"

#include <QtTest>

namespace {

// "type|url|title" → a row with those fields.
QList<SearchResult> rows_from(const QStringList &specs)
{
    QList<SearchResult> rows;
    for (const QString &spec : specs) {
        // Empty fields survive the split, but a spec needs at least two bars or the indexing below
        // runs out of range. A bar inside a title would cut the title short.
        const QStringList parts = spec.split('|');
        SearchResult row;
        row.source_type = parts[0];
        row.url = parts[1];
        row.title = parts[2];
        rows << row;
    }
    return rows;
}

// The template label of a row: its title before the engine name.
QString label_of(const SearchResult &row)
{
    // Takes the part before the first separator, so "Web exact — Google" gives "Web exact". A
    // title without the separator comes back whole.
    return row.title.section(QStringLiteral(" — "), 0, 0);
}

} // namespace

// Qt Test finds the private slots through the meta-object system and treats a slot ending in _data
// as the table builder of the test with the same stem. QFETCH looks a column up by name and type,
// so renaming or retyping one means changing both slots of the pair.
class TestCoreSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_domain_data();
    void normalize_domain();
    void deduplicate_data();
    void deduplicate();
    void prepared_row_count_data();
    void prepared_row_count();
    void preparation_drops_the_exact_phone_rows_of_the_term();
    void template_flags_data();
    void template_flags();
    void term_keywords_flag_every_row();
    void enrich_data();
    void enrich();
    void enrich_changes_the_row_in_place();

private:
    // One instance serves all the tests, so no call may leave state behind: the same urls recur
    // from one deduplicate table row to the next and must be kept again each time.
    CoreSearch m_core;
    // Supplies real rows, which ties the counts and labels expected here to the engine's template
    // list.
    PublicSearchEngine m_engine;
};

void TestCoreSearch::normalize_domain_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");

    QTest::newRow("www removed") << "https://www.example.com/page"
                                 << "example.com";
    QTest::newRow("lower-cased") << "https://Shop.Example.COM/x"
                                 << "shop.example.com";
    // Lower-casing first would turn this into example.com, and rows that now have different
    // domains would start to share a deduplication key.
    QTest::newRow("upper-case WWW survives") << "https://WWW.Example.com/"
                                             << "www.example.com";
    QTest::newRow("mixed-case Www survives") << "https://Www.example.com/"
                                             << "www.example.com";
    QTest::newRow("www inside the host") << "https://shop.www.example.com"
                                         << "shop.example.com";
    QTest::newRow("every www removed") << "http://www.a.www.b.fr"
                                       << "a.b.fr";
    QTest::newRow("user dropped, port kept") << "https://User:Pw@www.Example.com:8080/p?q=1#f"
                                             << "example.com:8080";
    QTest::newRow("ipv6 with port") << "http://[::1]:8080/"
                                    << "[::1]:8080";
    // The two slashes are enough to mark a host; no scheme is needed. Without them, as in the
    // mailto and bare host rows, the domain is empty.
    QTest::newRow("network-path reference") << "//www.host.fr/p"
                                            << "host.fr";
    QTest::newRow("engine url") << "https://www.google.com/search?q=%22dupont%22"
                                << "google.com";
    QTest::newRow("no network location") << "mailto:jean@exemple.fr"
                                         << "";
    QTest::newRow("bare host is a path") << "example.com/path"
                                         << "";
    QTest::newRow("empty") << ""
                           << "";
    // A malformed url gives an empty domain rather than a partial host.
    QTest::newRow("rejected: space in host") << "http://exa mple.com/"
                                             << "";
    QTest::newRow("rejected: open bracket") << "http://[::1/"
                                            << "";
    // 99999 is above 65535, the highest port number, so the whole url is refused, not just its
    // port.
    QTest::newRow("rejected: bad port") << "http://example.com:99999/"
                                        << "";
}

void TestCoreSearch::normalize_domain()
{
    QFETCH(QString, url);
    QFETCH(QString, domain);
    QCOMPARE(m_core.normalize_domain(url), domain);
}

// Two rules are covered. A url already claimed by a kept row drops the later row whatever its
// type. Otherwise a repeat of type, domain and title is dropped too, except for social, phone and
// privacy rows, which are exempt from this second rule. The kept column lists indexes into the
// input, in input order.
void TestCoreSearch::deduplicate_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("kept");

    QTest::newRow("same url, any type")
        << QStringList {"web|https://a.fr/1|A", "phone|https://a.fr/1|B", "social|https://a.fr/1|C"}
        << QList<int> {0};
    QTest::newRow("web: same domain and title")
        << QStringList {"web|https://a.fr/1|T", "web|https://a.fr/2|T"} << QList<int> {0};
    // Both hosts normalize to a.fr, so the two keys match although the urls are spelled
    // differently.
    QTest::newRow("key uses the normalized domain")
        << QStringList {"web|https://www.A.fr/1|T", "web|https://a.fr/2|T"} << QList<int> {0};
    QTest::newRow("social: same domain and title")
        << QStringList {"social|https://a.fr/1|T", "social|https://a.fr/2|T"} << QList<int> {0, 1};
    QTest::newRow("phone: same domain and title")
        << QStringList {"phone|https://a.fr/1|T", "phone|https://a.fr/2|T"} << QList<int> {0, 1};
    QTest::newRow("privacy: same domain and title")
        << QStringList {"privacy|https://a.fr/1|T", "privacy|https://a.fr/2|T"}
        << QList<int> {0, 1};
    // Each later row differs from the first in exactly one part of the key: pdf in type, U in
    // title, b.fr in domain.
    QTest::newRow("differing type, title or domain")
        << QStringList {"web|https://a.fr/1|T", "pdf|https://a.fr/2|T", "web|https://a.fr/3|U",
                        "web|https://b.fr/4|T"}
        << QList<int> {0, 1, 2, 3};
    // The space in each host makes both domains empty, so type web and title T are enough to make
    // the second row a duplicate.
    QTest::newRow("unparsable urls share the empty domain")
        << QStringList {"web|http://a b/1|T", "web|http://c d/2|T"} << QList<int> {0};
    QTest::newRow("a dropped row does not claim its url")
        << QStringList {"web|https://a.fr/1|T", "web|https://a.fr/2|T", "social|https://a.fr/2|S"}
        << QList<int> {0, 2};
    // Social row 1 skips the domain and title rule but records its url, which then removes the web
    // row despite its new title.
    QTest::newRow("an exempt row still claims its url")
        << QStringList {"social|https://a.fr/1|T", "social|https://a.fr/2|T",
                        "web|https://a.fr/2|U"}
        << QList<int> {0, 1};
    QTest::newRow("empty") << QStringList {} << QList<int> {};
}

void TestCoreSearch::deduplicate()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, kept);

    const QList<SearchResult> input = rows_from(rows);
    const QList<SearchResult> output = m_core.deduplicate_results(input);
    // Must come before the loop: a failed QCOMPARE leaves the slot, so output is not indexed past
    // its end.
    QCOMPARE(output.size(), kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        QCOMPARE(output[i].url, input[kept[i]].url);
        QCOMPARE(output[i].title, input[kept[i]].title);
        QCOMPARE(output[i].source_type, input[kept[i]].source_type);
        // Deduplication alone sets no flags; they appear after enrichment.
        QVERIFY(output[i].flags.isEmpty());
    }
}

void TestCoreSearch::prepared_row_count_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("keyword") << "dupont" << 110 << 110;
    QTest::newRow("email") << "jean.dupont@exemple.fr" << 130 << 130;
    // Four spellings of the number give 11 + 5 * 4 = 31 templates and 310 rows. One spelling
    // equals the term itself, so its exact query repeats the "Web exact" query and its ten urls
    // are dropped.
    QTest::newRow("local phone") << "06 12 34 56 78" << 310 << 300;
    QTest::newRow("international phone") << "+33 6 12 34 56 78" << 360 << 350;
    // The term is its own single variant: 11 + 5 = 16 templates, 160 rows, and again ten repeated
    // urls.
    QTest::newRow("0033 phone") << "0033 6 12 34 56 78" << 160 << 150;
    QTest::newRow("empty") << "" << 0 << 0;
}

void TestCoreSearch::prepared_row_count()
{
    QFETCH(QString, term);
    QFETCH(int, before);
    QFETCH(int, after);

    const QList<SearchResult> rows = m_engine.search(term);
    QCOMPARE(rows.size(), before);
    const QList<SearchResult> prepared = m_core.prepare_results(rows);
    QCOMPARE(prepared.size(), after);
    for (const SearchResult &row : prepared) {
        QVERIFY(!row.flags.isEmpty());
        QVERIFY2(!row.domain.isEmpty(), qPrintable(row.url));
    }
}

// Identifies which rows disappear, not just how many. The padded term also shows that trimming
// happens before the variants are compared with it.
void TestCoreSearch::preparation_drops_the_exact_phone_rows_of_the_term()
{
    const QList<SearchResult> rows = m_engine.search("  06 12 34 56 78 ");
    const QList<SearchResult> prepared = m_core.prepare_results(rows);

    QStringList dropped;
    qsizetype next = 0;
    // Walks both lists in step: a row equal to the next prepared one advances the cursor, any
    // other counts as dropped. This works because preparation keeps the input order, and the later
    // check on next proves that no prepared row was left unmatched.
    for (const SearchResult &row : rows) {
        if (next < prepared.size() && prepared[next].url == row.url
            && prepared[next].title == row.title) {
            QCOMPARE(prepared[next].score, row.score);
            ++next;
        } else {
            dropped << row.title;
        }
    }
    QCOMPARE(next, prepared.size());
    QCOMPARE(dropped.size(), 10);
    for (const QString &title : dropped)
        QVERIFY2(title.startsWith("Téléphone exact 06 12 34 56 78 — "), qPrintable(title));
}

// Flags come from words in the title, url and snippet, and the snippet repeats the query. A
// template can therefore earn a flag through its search words even when its label holds no
// keyword.
void TestCoreSearch::template_flags_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("flags");

    const QString word = "dupont";
    QTest::newRow("Web exact") << word << "Web exact"
                               << "STANDARD";
    QTest::newRow("PDF publics") << word << "PDF publics"
                                 << "DOCUMENT";
    QTest::newRow("Réseaux publics") << word << "Réseaux publics"
                                     << "SOCIAL";
    QTest::newRow("Forums") << word << "Forums"
                            << "STANDARD";
    QTest::newRow("Archives") << word << "Archives"
                              << "STANDARD";
    QTest::newRow("Documents") << word << "Documents"
                               << "DOCUMENT";
    QTest::newRow("Mentions RGPD") << word << "Mentions RGPD"
                                   << "RGPD/PRIVACY, MENTIONS";
    QTest::newRow("Images publiques") << word << "Images publiques"
                                      << "STANDARD";
    QTest::newRow("Fichiers texte") << word << "Fichiers texte"
                                    << "DOCUMENT";
    // The label has no contact word; the flag comes from "contact" in the template's query.
    QTest::newRow("Sites professionnels") << word << "Sites professionnels"
                                          << "CONTACT";
    QTest::newRow("Presse et annonces") << word << "Presse et annonces"
                                        << "STANDARD";

    const QString phone = "06 12 34 56 78";
    // Uses the compact spelling because the exact rows for the spaced one, which equals the term,
    // do not survive preparation.
    QTest::newRow("Téléphone exact") << phone << "Téléphone exact 0612345678"
                                     << "STANDARD";
    QTest::newRow("Spam appel") << phone << "Spam appel 06 12 34 56 78"
                                << "RISQUE/TÉLÉPHONE";
    QTest::newRow("Annuaires") << phone << "Annuaires 06.12.34.56.78"
                               << "RISQUE/TÉLÉPHONE";
    QTest::newRow("Réseaux variant") << phone << "Réseaux +33612345678"
                                     << "SOCIAL";
    QTest::newRow("Archives variant") << phone << "Archives 06 12 34 56 78"
                                      << "STANDARD";

    const QString email = "jean.dupont@exemple.fr";
    QTest::newRow("Email fuite publique") << email << "Email fuite publique"
                                          << "RISQUE/TÉLÉPHONE";
    QTest::newRow("Email réseaux") << email << "Email réseaux"
                                   << "SOCIAL";
}

void TestCoreSearch::template_flags()
{
    QFETCH(QString, term);
    QFETCH(QString, label);
    QFETCH(QString, flags);

    int matched = 0;
    for (const SearchResult &row : m_core.prepare_results(m_engine.search(term))) {
        if (label_of(row) != label)
            continue;
        ++matched;
        QCOMPARE(row.flags, flags);
    }
    // Guards against a label that matches nothing, which would let the loop pass without checking
    // a flag. Ten is one row per engine.
    QCOMPARE(matched, 10);
}

// The term is quoted in each snippet, so its own word "Contact" flags all 110 rows, and CONTACT
// comes ahead of flags earned by the template.
void TestCoreSearch::term_keywords_flag_every_row()
{
    const QList<SearchResult> prepared = m_core.prepare_results(m_engine.search("Contact Dupont"));
    QCOMPARE(prepared.size(), 110);
    for (const SearchResult &row : prepared) {
        QVERIFY2(row.flags.startsWith("CONTACT"), qPrintable(row.title));
        // STANDARD is absent here: it stands alone when no keyword matches and is not added to
        // other flags.
        if (label_of(row) == "Web exact")
            QCOMPARE(row.flags, "CONTACT");
        if (label_of(row) == "Mentions RGPD")
            QCOMPARE(row.flags, "CONTACT, RGPD/PRIVACY, MENTIONS");
    }
}

void TestCoreSearch::enrich_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("domain");

    // The flag order is fixed and does not follow the fields: MENTIONS comes from the url, yet is
    // listed after RGPD/PRIVACY, which comes from the snippet.
    QTest::newRow("all six, in order")
        << "Support client"
        << "https://www.facebook.com/legal"
        << "rgpd spam xls"
        << "CONTACT, RGPD/PRIVACY, MENTIONS, SOCIAL, RISQUE/TÉLÉPHONE, DOCUMENT"
        << "facebook.com";
    QTest::newRow("upper-case accented keyword") << "CONFIDENTIALITÉ"
                                                 << ""
                                                 << ""
                                                 << "RGPD/PRIVACY"
                                                 << "";
    QTest::newRow("x network domain") << "Profil"
                                      << "https://x.com/jdupont"
                                      << ""
                                      << "SOCIAL"
                                      << "x.com";
    // Fields are joined by single spaces, an empty one included.
    QTest::newRow("keyword spanning title and url") << "Pages"
                                                    << "jaunes"
                                                    << ""
                                                    << "RISQUE/TÉLÉPHONE"
                                                    << "";
    // The joined text is "pages", two spaces, "jaunes", so the keyword with its single space is
    // not found.
    QTest::newRow("empty url between title and snippet") << "pages"
                                                         << ""
                                                         << "jaunes"
                                                         << "STANDARD"
                                                         << "";
    QTest::newRow("accented keyword in snippet only")
        << "Démarchage — Bing"
        << "https://www.bing.com/search?q=d%C3%A9marchage"
        << "Recherche publique : démarchage"
        << "RISQUE/TÉLÉPHONE"
        << "bing.com";
    // Null strings must behave like empty ones and still yield STANDARD.
    QTest::newRow("absent fields") << QString() << QString() << QString() << "STANDARD"
                                   << "";
}

void TestCoreSearch::enrich()
{
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, snippet);
    QFETCH(QString, flags);
    QFETCH(QString, domain);

    SearchResult row;
    row.title = title;
    row.url = url;
    row.snippet = snippet;
    m_core.enrich_result(row);
    QCOMPARE(row.flags, flags);
    QCOMPARE(row.domain, domain);
}

void TestCoreSearch::enrich_changes_the_row_in_place()
{
    SearchResult row;
    row.title = "Contact";
    row.url = "https://www.exemple.fr/";
    row.score = 42;
    SearchResult &same = m_core.enrich_result(row);
    // Compares addresses: the returned reference has to be the caller's row, not a copy.
    QCOMPARE(&same, &row);
    QCOMPARE(row.flags, "CONTACT");
    QCOMPARE(row.domain, "exemple.fr");
    QCOMPARE(row.title, "Contact");
    QCOMPARE(row.score, 42);
}

// Needs no display, as it creates a QCoreApplication. The .moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCoreSearch)
#include "test_core_search.moc"
