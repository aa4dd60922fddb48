#include "intelligence/found_page_ranking.h"

#include <QtTest>

namespace {

FoundPage page(const QString &url, const QString &title, const QString &snippet = {})
{
    return {url, QUrl(url).host(), title, snippet, QStringLiteral("Google"), QStringLiteral("q"),
            {}};
}

QStringList urls_of(const QList<RankedResult> &ranked)
{
    QStringList urls;
    for (const RankedResult &result : ranked)
        urls.append(result.url);
    return urls;
}

} // namespace

class TestFoundPageRanking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pages_with_evidence_first_then_by_score();
    void scores_a_page_on_its_own_url_title_and_snippet();
    void nothing_found_ranks_nothing();
};

void TestFoundPageRanking::pages_with_evidence_first_then_by_score()
{
    const QList<FoundPage> pages = {
        page("https://a.fr/blog", "Blog"),
        page("https://b.fr/contact", "Contact et mentions légales", "RGPD, DPO"),
        page("https://c.fr/fiche", "Fiche"),
        page("https://d.fr/fiche", "Fiche"),
    };
    const QList<RankedResult> ranked = FoundPageRanking::rank(
        QStringLiteral("Camille"), pages, {"https://d.fr/fiche", "https://c.fr/fiche"});
    // The evidence pages keep the order of their scores, equal ones the order found.
    QCOMPARE(urls_of(ranked),
             (QStringList {"https://c.fr/fiche", "https://d.fr/fiche", "https://b.fr/contact",
                           "https://a.fr/blog"}));
    QCOMPARE(FoundPageRanking::priority_text(ranked[0]),
             QStringLiteral("🎯 ") + ranked[0].stars + u' ' + ranked[0].level);
    QCOMPARE(FoundPageRanking::priority_text(ranked[2]), ranked[2].stars + u' ' + ranked[2].level);
    QVERIFY(ranked[2].score > ranked[3].score);

    QCOMPARE(urls_of(FoundPageRanking::rank(QStringLiteral("Camille"), pages, {}, 1)),
             QStringList {"https://b.fr/contact"});
}

void TestFoundPageRanking::scores_a_page_on_its_own_url_title_and_snippet()
{
    const FoundPage found = page("https://annuaire.fr/p", "Camille Martin", "Tél. de Camille");
    const QList<RankedResult> ranked
        = FoundPageRanking::rank(QStringLiteral("Camille"), {found}, {});
    const RankedResult expected = ScoringEngine().explain_result(
        QStringLiteral("Camille"),
        {found.title, found.url, found.snippet, QStringLiteral("web"), 0, {}, found.domain});
    QCOMPARE(ranked.value(0).score, expected.score);
    QCOMPARE(ranked.value(0).reasons, expected.reasons);
    QCOMPARE(ranked.value(0).domain, QStringLiteral("annuaire.fr"));
}

void TestFoundPageRanking::nothing_found_ranks_nothing()
{
    QVERIFY(FoundPageRanking::rank(QStringLiteral("Camille"), {}, {}).isEmpty());
    QCOMPARE(FoundPageRanking::NOTHING_READ,
             QStringLiteral("Aucune page lue : rien à classer pour l'instant."));
}

QTEST_GUILESS_MAIN(TestFoundPageRanking)
#include "test_found_page_ranking.moc"
