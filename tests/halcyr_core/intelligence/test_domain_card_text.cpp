/*
 * Checks the text card that DomainCardText makes from a stored domain profile. profile() supplies
 * a complete record whose lists are JSON text, as in the database; the tests render it as it is or
 * after replacing some fields. They cover the full layout, the wording for empty fields, the cut
 * of the URL list and the error for a list that cannot be parsed.
 */
#include "database/json_string_list.h"
#include "intelligence/domain_card_text.h"

#include <QtTest>

class TestDomainCardText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void full_card();
    void empty_lists_and_no_notes();
    void urls_cut_to_the_limit();
    void unreadable_list_throws();
};

namespace {

// Returns a fresh value on each call, so a test may change its card without affecting the others.
FullDomainProfile profile()
{
    FullDomainProfile card;
    card.domain = QStringLiteral("site.fr");
    card.confidence = 85;
    card.scan_count = 3;
    card.last_seen = QStringLiteral("2024-05-01T10:20:30");
    card.rgpd_found = true;
    card.dpo_found = false;
    card.contact_found = true;
    card.emails = dump_string_list({"dpo@site.fr", "contact@site.fr"});
    card.phones = dump_string_list({"01 02 03 04 05"});
    card.addresses = dump_string_list({"1 rue de la Paix 75002 Paris"});
    card.urls = dump_string_list({"https://site.fr/rgpd"});
    card.notes = QStringLiteral("Relancé le 3 mai.\nSans réponse.");
    return card;
}

} // namespace

void TestDomainCardText::full_card()
{
    // The date 2024-05-01T10:20:30 becomes 01/05/2024 10:20, with the day first and the seconds
    // dropped. The flags turn into Oui or Non, and the line break inside the notes is kept.
    QCOMPARE(DomainCardText::text(profile()),
             QStringLiteral("FICHE DOMAINE — site.fr\n"
                            "\n"
                            "Indice de confiance : 85 %\n"
                            "Nombre de scans : 3\n"
                            "Dernière analyse : 01/05/2024 10:20\n"
                            "\n"
                            "RGPD détecté : Oui\n"
                            "DPO détecté : Non\n"
                            "Contact détecté : Oui\n"
                            "\n"
                            "Emails :\n"
                            "- contact@site.fr\n"
                            "- dpo@site.fr\n"
                            "\n"
                            "Téléphones :\n"
                            "- 01 02 03 04 05\n"
                            "\n"
                            "Adresses :\n"
                            "- 1 rue de la Paix 75002 Paris\n"
                            "\n"
                            "URLs connues :\n"
                            "- https://site.fr/rgpd\n"
                            "\n"
                            "Notes :\n"
                            "Relancé le 3 mai.\nSans réponse.\n"));
}

void TestDomainCardText::empty_lists_and_no_notes()
{
    FullDomainProfile card = profile();
    card.emails = QStringLiteral("[]");
    card.phones = QString(); // a NULL column: the empty list
    card.addresses = QStringLiteral("[]");
    card.urls = QStringLiteral("[]");
    card.notes.clear();
    const QString text = DomainCardText::text(card);
    // The part above the lists is left out of this comparison since full_card() covers it. The
    // placeholder agrees in gender: "Aucun" for e-mails and phones, "Aucune" for addresses and
    // URLs.
    QVERIFY2(text.endsWith(QStringLiteral("Emails :\n- Aucun\n\n"
                                          "Téléphones :\n- Aucun\n\n"
                                          "Adresses :\n- Aucune\n\n"
                                          "URLs connues :\n- Aucune\n\n"
                                          "Notes :\nAucune note.\n")),
             qPrintable(text));
}

void TestDomainCardText::urls_cut_to_the_limit()
{
    QStringList urls;
    // Two digits with a leading zero make text order equal to number order; without the padding,
    // 10 would sort before 2 and the last URL kept would not be the expected one.
    for (int i = 0; i < DomainCardText::URL_LIMIT + 5; ++i)
        urls << QStringLiteral("https://site.fr/%1").arg(i, 2, 10, QLatin1Char('0'));
    FullDomainProfile card = profile();
    card.urls = dump_string_list(urls);
    card.emails = dump_string_list(urls); // the other lists are not cut
    const QString text = DomainCardText::text(card);
    // Keeps what lies between the URL heading and the notes heading, so the identical addresses in
    // the e-mail list are not counted.
    const QString known = text.section(QStringLiteral("URLs connues :\n"), 1)
                              .section(QStringLiteral("\n\nNotes :"), 0, 0);
    QCOMPARE(known.split(u'\n').size(), DomainCardText::URL_LIMIT);
    // The literals 29 and 34 assume a limit of 30: numbers 00 to 34 are generated and the URL list
    // ends at 29. They have to be updated along with URL_LIMIT.
    QVERIFY(known.endsWith(QStringLiteral("- https://site.fr/29")));
    QVERIFY(text.contains(QStringLiteral("- https://site.fr/34\n\nTéléphones :")));
}

void TestDomainCardText::unreadable_list_throws()
{
    FullDomainProfile card = profile();
    // Null text counts as an empty list, but text that is not JSON raises an error, so a damaged
    // record is not shown as if it had no addresses.
    card.addresses = QStringLiteral("pas du JSON");
    QVERIFY_THROWS_EXCEPTION(JsonListError, DomainCardText::text(card));
}

QTEST_GUILESS_MAIN(TestDomainCardText)
#include "test_domain_card_text.moc"
