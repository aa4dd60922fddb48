/*
 * Checks how page_evidence turns a page that has been read into a record ready for storing. It
 * looks for the term in the text and also in the title, and returns nothing when neither holds it.
 * The cases cover a match in the text, one in the title only, and none.
 */
#include "exposure/page_evidence.h"

#include <QtTest>

class TestPageEvidence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void found_in_the_text();
    void found_in_the_title_only();
    void page_without_the_term();
};

void TestPageEvidence::found_in_the_text()
{
    // The outer spaces of the term must not reach the stored query, or the same term would get
    // separate rows.
    const TermForms forms(QStringLiteral(" 06 12 34 56 78 "));
    const auto evidence = page_evidence(forms, QStringLiteral("https://annuaire.fr/p"),
                                        QStringLiteral("annuaire.fr"),
                                        QStringLiteral("Plombier\n\nTél. :\n06.12.34.56.78\n"),
                                        QStringLiteral("\n  Plombier   à Lyon\n"));
    QVERIFY(evidence);
    QCOMPARE(evidence->query, QStringLiteral("06 12 34 56 78"));
    QCOMPARE(evidence->url, QStringLiteral("https://annuaire.fr/p"));
    QCOMPARE(evidence->domain, QStringLiteral("annuaire.fr"));
    QCOMPARE(evidence->kind, QStringLiteral("phone"));
    QCOMPARE(evidence->matched_text, QStringLiteral("06.12.34.56.78"));
    QCOMPARE(evidence->snippet, QStringLiteral("Plombier Tél. : 06.12.34.56.78"));
    QCOMPARE(evidence->page_title, QStringLiteral("Plombier à Lyon"));
}

void TestPageEvidence::found_in_the_title_only()
{
    // The body lacks the name, so match and snippet come from the title. Reversed order, capitals
    // and a double space still match, and the space is collapsed in matched_text.
    const auto evidence
        = page_evidence(TermForms(QStringLiteral("Jean Dupont")), QStringLiteral("https://s.fr/"),
                        QStringLiteral("s.fr"), QStringLiteral("Profil"),
                        QStringLiteral("Profil de DUPONT  Jean - S"));
    QVERIFY(evidence);
    QCOMPARE(evidence->matched_text, QStringLiteral("DUPONT Jean"));
    QCOMPARE(evidence->snippet, QStringLiteral("Profil de DUPONT Jean - S"));
    QCOMPARE(evidence->kind, QStringLiteral("name"));
}

void TestPageEvidence::page_without_the_term()
{
    // The extra "x" makes it a different, longer address, so finding the term inside it is not a
    // match.
    QVERIFY(!page_evidence(TermForms(QStringLiteral("jean.dupont@example.fr")),
                           QStringLiteral("https://s.fr/"), QStringLiteral("s.fr"),
                           QStringLiteral("xjean.dupont@example.fr"), QStringLiteral("Titre")));
}

QTEST_APPLESS_MAIN(TestPageEvidence)
#include "test_page_evidence.moc"
