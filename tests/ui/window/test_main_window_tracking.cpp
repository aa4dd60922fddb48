// The follow-up of removal requests through the window: the identity dialog and what it
// signs, requests saved from the GDPR and collect tabs, the tracking tab's steps under the
// window's clock, the late-request reminder at start and after a scan, and database faults.

#include "config.h"
#include "database/database_manager.h"
#include "mailer/mailto_builder.h"
#include "privacy/followup_letter.h"
#include "privacy/identity_store.h"
#include "privacy/removal_request.h"
#include "privacy/tracking_messages.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "ui/dialogs/identity_dialog.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/tracking_tab.h"
#include "ui/widgets/identity_notice.h"
#include "ui/window/main_window.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The captions serve as lookup keys for click(), so they must match the button text exactly, emoji
// included.
const QString SAVE = QStringLiteral("💾 Enregistrer dans le suivi");
const QString SEND_GROUP = QStringLiteral("📨 Préparer envoi groupé");
const QString START_MESSAGE = QStringLiteral("Prêt — Ombrelis Pro RC4 corrigé depuis installateur");
const QString SCAN_DONE = QStringLiteral("Scan terminé — Analyse intelligente actualisée.");
// The part after "⚠ Suivi : " is the text raised by the triggers of refuse_request_writes();
// change both together.
const QString READ_ONLY = QStringLiteral("⚠ Suivi : attempt to write a readonly database");
const QString URL = QStringLiteral("https://www.annuaire.example/fiche?id=7");
const QString EMAIL = QStringLiteral("dpo@annuaire.example");

// Finds the button by its visible caption. A failed QVERIFY2 marks the test as failed but returns
// from this helper only, so the calling test goes on to its next line.
void click(QObject &root, const QString &text)
{
    QPushButton *found = button(root, text);
    QVERIFY2(found, qPrintable(text));
    found->click();
}

// For buttons looked up by object name instead of caption, such as those of the tracking tab and
// the identity dialog.
void click_named(QObject &root, const char *name)
{
    widget<QPushButton>(root, name)->click();
}

QString status(const MainWindow &window)
{
    return window.statusBar()->currentMessage();
}

// Every stored request as its url, contact_email, site_name, personal_data, subject,
// request_text and status, oldest first.
QList<QStringList> stored_requests()
{
    // Reads the database file with raw SQL instead of asking the window, so the tests see what was
    // really written. They index the columns by position (0 is the url, 5 the letter, last() the
    // status), so the order of the SELECT must not change.
    return raw_sqlite::rows(DB_PATH,
                            QStringLiteral("SELECT url, contact_email, site_name,"
                                           " personal_data, subject, request_text, status"
                                           " FROM removal_requests ORDER BY id"));
}

// Makes the database refuse every write to the requests, as a read-only file would.
void refuse_request_writes()
{
    // One trigger is needed per kind of write, since an SQLite trigger names a single event; arg()
    // fills both %1, giving "refuse_INSERT BEFORE INSERT". The triggers live in the database
    // itself, so they also stop a connection that the window already holds. Reads still work,
    // which lets stored_requests() compare afterwards.
    for (const char *event : {"INSERT", "UPDATE"}) {
        raw_sqlite::execute(DB_PATH,
                            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON removal_requests"
                                           " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly"
                                           " database'); END")
                                .arg(QLatin1String(event)));
    }
}

// `count` requests stored as sent on `sent_at`, written behind the window's back.
void store_sent_requests(int count, const QString &sent_at)
{
    // A connection of its own, so an open window is not told of the new rows. Callers either build
    // a second window or set the clock again afterwards.
    DatabaseManager db(DB_PATH);
    // The index makes each URL different (site0, site1, ...), because an open request with the
    // same recipient and URL is not saved twice. With a count of 0 nothing is inserted.
    for (int i = 0; i < count; ++i)
        db.save_removal_request(QStringLiteral("https://site%1.example/").arg(i), EMAIL, QString(),
                                QString(), QString(), QStringLiteral("lettre"));
    // There is no WHERE clause: each request in the table becomes sent on this date, including any
    // stored before the call.
    raw_sqlite::execute(
        DB_PATH, QStringLiteral("UPDATE removal_requests SET status = 'envoyée', sent_at = ?"),
        {sent_at});
}

// The reminder as the status bar shows it; late_reminder(2) starts with "⏰ 2 demande(s) RGPD".
QString late_reminder(int count)
{
    return QStringLiteral("⏰ %1 demande(s) RGPD sans réponse après le délai d'un mois : voir "
                          "l'onglet Suivi.")
        .arg(count);
}

// Fills the identity dialog opened from the header and saves it.
void save_identity_through_the_dialog(MainWindow &window, const UserIdentity &identity)
{
    // The click returns while the dialog is still open, which is why the fields can be filled in
    // from here; a dialog that blocked in exec() would never reach the next line.
    click(window, QStringLiteral("👤 Mon identité"));
    auto *dialog = widget<IdentityDialog>(window, "identity_dialog");
    QVERIFY(dialog->isVisible());
    widget<QLineEdit>(*dialog, "identity_first_name")->setText(identity.first_name);
    widget<QLineEdit>(*dialog, "identity_last_name")->setText(identity.last_name);
    widget<QLineEdit>(*dialog, "identity_email")->setText(identity.email);
    widget<QPlainTextEdit>(*dialog, "identity_postal_address")
        ->setPlainText(identity.postal_address);
    click_named(*dialog, "identity_save");
    // A hidden dialog is the sign that the save was accepted.
    QVERIFY(!dialog->isVisible());
}

// Names the tabs that show the identity notice, in tab order, with one entry per notice found.
QStringList visible_notices(MainWindow &window)
{
    QStringList tabs;
    auto *tab_widget = widget<QTabWidget>(window, "tabs");
    for (int i = 0; i < tab_widget->count(); ++i) {
        for (IdentityNotice *notice : tab_widget->widget(i)->findChildren<IdentityNotice *>()) {
            // isHidden() tells whether the notice itself was hidden. isVisible() would be false
            // for a notice on any tab that is not in front, and the list would miss it.
            if (!notice->isHidden() && notice->text() == IdentityNotice::TEXT)
                tabs << tab_widget->tabText(i);
        }
    }
    return tabs;
}

// The address holds a line break to cover the multi-line field. Letters from the GDPR and collect
// tabs are signed "Jean", while the follow-up letter uses the full name, "Jean Dupont".
const UserIdentity JEAN {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                         QStringLiteral("jean.dupont@exemple.fr"),
                         QStringLiteral("1 rue de la Paix\n75002 Paris")};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot named without that ending. Each test builds its own WindowFixture and counts
// on starting without stored requests: the first one saved is expected to be number 1.
class TestMainWindowTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identity_signs_every_document();
    void saved_identity_is_used_from_the_start();
    void gdpr_save_without_url_saves_nothing_data();
    void gdpr_save_without_url_saves_nothing();
    void gdpr_save_generates_the_letter_and_keeps_open_requests();
    void gdpr_save_stores_the_letter_as_edited();
    void values_are_stored_and_shown_as_typed_data();
    void values_are_stored_and_shown_as_typed();
    void group_send_saves_one_request_per_recipient();
    void group_send_that_fails_saves_nothing();
    void request_is_followed_up_escalated_and_exported();
    void letters_with_the_default_identity_ask_first_data();
    void letters_with_the_default_identity_ask_first();
    void reminder_at_start_data();
    void reminder_at_start();
    void reminder_after_a_scan_data();
    void reminder_after_a_scan();
    void database_faults_change_nothing_else_data();
    void database_faults_change_nothing_else();
};

void TestMainWindowTracking::identity_signs_every_document()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *rgpd_name = widget<QLineEdit>(window, "rgpd_name");
    auto *rgpd_out = widget<QTextEdit>(window, "rgpd_out");
    auto *b_out = widget<QTextEdit>(window, "b_out");
    auto *body = widget<QTextEdit>(window, "body");
    // The block that closes a letter, right after the first name. Comparing with endsWith() on
    // name and block together proves that nothing, such as a last name, stands between them.
    const QString brand = QStringLiteral("\n\n---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n'
        + BRAND_SITE + u'\n';

    // Without a saved identity, these three tabs warn the user; the same call must give an empty
    // list once the dialog has saved one.
    QCOMPARE(visible_notices(window),
             (QStringList {QStringLiteral("📨 Infos collectées"),
                           QStringLiteral("🧹 Suppression RGPD"), QStringLiteral("☎ Bloctel")}));
    // Generated once before and once after the identity is saved, so the same letter is seen with
    // the default first name and then with "Jean".
    window.collect_tab().generate_group();
    QVERIFY(body->toPlainText().endsWith(QStringLiteral("Cordialement,\n\n")
                                         + DEFAULT_USER_FIRSTNAME + brand));

    save_identity_through_the_dialog(window, JEAN);

    // A new IdentityStore reads the identity back from storage, independently of what the window
    // holds in memory.
    QCOMPARE(IdentityStore().identity().full_name(), QStringLiteral("Jean Dupont"));
    QCOMPARE(visible_notices(window), QStringList());
    // Saving also fills in the name field of the GDPR tab, with the first name alone.
    QCOMPARE(rgpd_name->text(), QStringLiteral("Jean"));
    click(window, QStringLiteral("📝 Générer demande RGPD"));
    QVERIFY(rgpd_out->toPlainText().endsWith(QStringLiteral("Cordialement,\n\nJean") + brand));
    click(window, QStringLiteral("📝 Générer rapport Bloctel"));
    QVERIFY(b_out->toPlainText().startsWith(
        QStringLiteral("Rapport préparatoire Bloctel\n\nPrénom : Jean\nNom : Dupont\n"
                       "Adresse email : jean.dupont@exemple.fr\n\n")));
    window.collect_tab().generate_group();
    QVERIFY(body->toPlainText().endsWith(QStringLiteral("Cordialement,\n\nJean") + brand));

    // Opened again, the dialog shows what is saved.
    click(window, QStringLiteral("👤 Mon identité"));
    auto *dialog = widget<IdentityDialog>(window, "identity_dialog");
    QCOMPARE(widget<QLineEdit>(*dialog, "identity_last_name")->text(), QStringLiteral("Dupont"));
    dialog->reject();
}

void TestMainWindowTracking::saved_identity_is_used_from_the_start()
{
    WindowFixture fixture;
    IdentityStore().save(JEAN);
    // The fixture's own window was built before the identity was saved, so only a second window
    // can show that it is read at construction. It borrows the fixture's audio object; being
    // declared later, it is destroyed first.
    MainWindow second(&fixture.audio, OfflineHttpClient::make());

    QCOMPARE(widget<QLineEdit>(second, "rgpd_name")->text(), QStringLiteral("Jean"));
    QCOMPARE(visible_notices(second), QStringList());
}

void TestMainWindowTracking::gdpr_save_without_url_saves_nothing_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    // Spaces and a tab must count as no URL, so a plain isEmpty() on the typed text would not be
    // enough.
    QTest::newRow("blank") << QStringLiteral(" \t ");
}

void TestMainWindowTracking::gdpr_save_without_url_saves_nothing()
{
    QFETCH(QString, url);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    widget<QLineEdit>(window, "rgpd_url")->setText(url);
    // The recipient is filled in so that the URL is the only thing that can stop the save.
    widget<QLineEdit>(window, "rgpd_email")->setText(EMAIL);

    click(window, SAVE);

    QCOMPARE(status(window), TrackingMessages::MISSING_URL);
    QCOMPARE(stored_requests().size(), 0);
    // The refusal comes before the letter is generated: the output stays empty as well as the
    // table.
    QCOMPARE(widget<QTextEdit>(window, "rgpd_out")->toPlainText(), QString());
}

void TestMainWindowTracking::gdpr_save_generates_the_letter_and_keeps_open_requests()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *rgpd_out = widget<QTextEdit>(window, "rgpd_out");
    auto *track = widget<QTableWidget>(window, "track");
    widget<QLineEdit>(window, "rgpd_url")->setText(URL);
    widget<QLineEdit>(window, "rgpd_email")->setText(EMAIL);
    widget<QTextEdit>(window, "rgpd_data")->setPlainText(QStringLiteral("- Nom : Zoé Lefèvre"));

    // The output box is still empty here, so the save itself has to generate the letter that is
    // read back below.
    click(window, SAVE);

    QCOMPARE(status(window), QStringLiteral("✅ Demande enregistrée dans le suivi (n° 1)."));
    const QString letter = rgpd_out->toPlainText();
    QVERIFY(letter.startsWith(QStringLiteral("Bonjour,\n\nJe vous contacte au sujet de la page "
                                             "suivante :\n\n")
                              + URL));
    QCOMPARE(
        stored_requests(),
        (QList<QStringList> {
            {URL, EMAIL, QStringLiteral("annuaire.example"), QStringLiteral("- Nom : Zoé Lefèvre"),
             RemovalRequestBuilder().subject(), letter, QStringLiteral("préparée")}}));
    QCOMPARE(track->rowCount(), 1);
    QCOMPARE(track->item(0, TrackingTab::URL)->text(), URL);
    QCOMPARE(track->item(0, TrackingTab::STATUS)->text(), QStringLiteral("préparée"));

    // While that request is open, the same recipient and URL are not saved again; once it is
    // refused, a new request is.
    click(window, SAVE);
    QCOMPARE(status(window), TrackingMessages::saved({1, false}));
    QCOMPARE(stored_requests().size(), 1);
    // The status buttons act on the selected row, so the request must be selected before it is
    // refused.
    track->selectRow(0);
    click_named(window, "mark_refused");
    click(window, SAVE);
    QCOMPARE(status(window), QStringLiteral("✅ Demande enregistrée dans le suivi (n° 2)."));
    // The refused request stays in the table beside the new one.
    QCOMPARE(track->rowCount(), 2);
}

void TestMainWindowTracking::gdpr_save_stores_the_letter_as_edited()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    widget<QLineEdit>(window, "rgpd_url")->setText(QStringLiteral("annuaire.example/fiche"));
    // Text already in the output box is kept: the save generates a letter only when the box is
    // empty, otherwise the user's edits would be lost.
    widget<QTextEdit>(window, "rgpd_out")->setPlainText(QStringLiteral("Ma lettre, revue."));

    click(window, SAVE);

    const QList<QStringList> rows = stored_requests();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0], QStringLiteral("annuaire.example/fiche"));
    // No recipient was typed. The request is saved all the same; only the URL is required.
    QCOMPARE(rows[0][1], QString());
    QCOMPARE(rows[0][2], QStringLiteral("annuaire.example"));
    QCOMPARE(rows[0][5], QStringLiteral("Ma lettre, revue."));
}

void TestMainWindowTracking::values_are_stored_and_shown_as_typed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("letter");

    const QString long_text = QString(100'000, u'é');
    QTest::newRow("100,000 characters")
        << QStringLiteral("https://a.example/") + QString(100'000 - 18, u'x')
        << QString(100'000 - 10, u'd') + QStringLiteral("@a.example") << long_text << long_text;
    // The quotes would end a string pasted into an SQL statement, and "?1 :n" looks like bound
    // parameters. The values must be stored as plain text, with no part of them run or replaced.
    QTest::newRow("quotes and SQL")
        << QStringLiteral("https://a.example/?q=x'); DROP TABLE removal_requests; --")
        << QStringLiteral("o'brien\"@a.example") << QStringLiteral("l'\"adresse\" ?1 :n")
        << QStringLiteral("'); DELETE FROM removal_requests; --");
    // If a field or table cell took these values as rich text, the tags would vanish and "&amp;"
    // would turn into "&".
    QTest::newRow("markup") << QStringLiteral("https://a.example/<script>alert(1)</script>&amp;")
                            << QStringLiteral("<b>dpo</b>@a.example")
                            << QStringLiteral("<i>données</i> &lt;")
                            << QStringLiteral("<html><body>lettre</body></html>");
    // These characters lie outside the basic plane, so a QString holds each as a surrogate pair,
    // and the thumb carries a separate skin tone character. Cutting or converting them one unit at
    // a time would break them.
    QTest::newRow("emoji") << QStringLiteral("https://a.example/😀👍🏽")
                           << QStringLiteral("📧@a.example") << QStringLiteral("☎ 06 😀")
                           << QStringLiteral("Bonjour 👋\nMerci 🙏");
}

void TestMainWindowTracking::values_are_stored_and_shown_as_typed()
{
    QFETCH(QString, url);
    QFETCH(QString, email);
    QFETCH(QString, data);
    QFETCH(QString, letter);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *track = widget<QTableWidget>(window, "track");
    widget<QLineEdit>(window, "rgpd_url")->setText(url);
    widget<QLineEdit>(window, "rgpd_email")->setText(email);
    widget<QTextEdit>(window, "rgpd_data")->setPlainText(data);
    widget<QTextEdit>(window, "rgpd_out")->setPlainText(letter);

    click(window, SAVE);

    const QList<QStringList> rows = stored_requests();
    // One row left also shows that the DROP and DELETE in the data were not run.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0], url);
    QCOMPARE(rows[0][1], email);
    QCOMPARE(rows[0][3], data);
    QCOMPARE(rows[0][5], letter);
    QCOMPARE(track->item(0, TrackingTab::URL)->text(), url);
    QCOMPARE(track->item(0, TrackingTab::EMAIL)->text(), email);
    QCOMPARE(track->item(0, TrackingTab::DATA)->text(), data);
}

void TestMainWindowTracking::group_send_saves_one_request_per_recipient()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *track = widget<QTableWidget>(window, "track");
    // While this object lives, mailto links are caught and listed in `opened`. Without it, opening
    // the mail client fails, as the next test relies on.
    DesktopOpener mail_client({QStringLiteral("mailto")});
    // Known only from an earlier run: its source is the stored one. Found again in this run:
    // where this run first found it.
    DatabaseManager db(DB_PATH);
    db.add_collected_email(QStringLiteral("ancien@avant.example"),
                           QStringLiteral("https://avant.example/contact"),
                           QStringLiteral("avant.example"));
    db.add_collected_email(QStringLiteral("contact@pages.example"),
                           QStringLiteral("https://avant.example/pages"),
                           QStringLiteral("avant.example"));
    // The same address in two spellings and from two pages must give one recipient, in lower case,
    // with the page of the first find. With the two stored addresses, that makes three recipients.
    scan_events(window).email_found(QStringLiteral("DPO@Annuaire.example"), URL,
                                    QStringLiteral("annuaire.example"));
    scan_events(window).email_found(QStringLiteral("dpo@annuaire.example"),
                                    QStringLiteral("https://autre.example/"),
                                    QStringLiteral("autre.example"));
    scan_events(window).email_found(QStringLiteral("contact@pages.example"),
                                    QStringLiteral("https://pages.example/"),
                                    QStringLiteral("pages.example"));
    // The send must not start until the addresses just found have been written to the database.
    QVERIFY(writes_stored(window));
    widget<QTextEdit>(window, "data_box")->setPlainText(QStringLiteral("- Nom : Zoé"));
    widget<QLineEdit>(window, "subject")->setText(QStringLiteral("Suppression s'il vous plaît"));

    click(window, SEND_GROUP);

    // One mail is opened for the three recipients, although each gets a request of its own.
    QCOMPARE(mail_client.opened.size(), 1);
    QCOMPARE(status(window), QStringLiteral("✅ 3 demande(s) enregistrée(s) dans le suivi."));
    const QString body = widget<QTextEdit>(window, "body")->toPlainText();
    QList<QStringList> expected;
    // Each entry is address, page and site, in alphabetical order of address, which is the order
    // the requests are stored in. The loop below swaps the first two to match the columns of
    // stored_requests().
    const QStringList recipients[] = {
        {"ancien@avant.example", "https://avant.example/contact", "avant.example"},
        {"contact@pages.example", "https://pages.example/", "pages.example"},
        {"dpo@annuaire.example", URL, "annuaire.example"},
    };
    for (const QStringList &recipient : recipients)
        expected.append({recipient[1], recipient[0], recipient[2], QStringLiteral("- Nom : Zoé"),
                         QStringLiteral("Suppression s'il vous plaît"), body,
                         QStringLiteral("préparée")});
    QCOMPARE(stored_requests(), expected);
    QCOMPARE(track->rowCount(), 3);

    // Sent again: the open requests are kept, none is added.
    click(window, SEND_GROUP);
    QCOMPARE(mail_client.opened.size(), 2);
    QCOMPARE(status(window),
             QStringLiteral("✅ 0 demande(s) enregistrée(s) dans le suivi. 3 demande(s) déjà en "
                            "cours conservée(s)."));
    QCOMPARE(stored_requests().size(), 3);
}

void TestMainWindowTracking::group_send_that_fails_saves_nothing()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // It closes the message box raised when there is no address and keeps its text for the check.
    DialogCloser boxes;
    click(window, SEND_GROUP); // no address
    QCOMPARE(boxes.seen().size(), 1);

    scan_events(window).email_found(EMAIL, URL, QStringLiteral("annuaire.example"));
    QVERIFY(writes_stored(window));
    click(window, SEND_GROUP); // no mail client on the offscreen desktop
    QCOMPARE(status(window), TrackingMessages::MAIL_CLIENT_FAILED);
    // The requests are stored only after the mail client has been opened, so a failed opening
    // leaves no request for a mail that was never prepared.
    QCOMPARE(stored_requests().size(), 0);
}

void TestMainWindowTracking::request_is_followed_up_escalated_and_exported()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *track = widget<QTableWidget>(window, "track");
    DesktopOpener mail_client({QStringLiteral("mailto")});
    DesktopOpener browser({QStringLiteral("https")});
    // With an identity saved, the follow-up and the complaint are written at once; otherwise a
    // question would come first.
    save_identity_through_the_dialog(window, JEAN);
    widget<QLineEdit>(window, "rgpd_url")->setText(URL);
    widget<QLineEdit>(window, "rgpd_email")->setText(EMAIL);
    click(window, SAVE);

    // Selected once for the whole test: the later buttons depend on the row staying selected while
    // the table is updated.
    track->selectRow(0);
    click_named(window, "mark_sent");
    QCOMPARE(track->item(0, TrackingTab::STATUS)->text(), QStringLiteral("envoyée"));
    // The deadline is one calendar month, not 30 days. addMonths() stops at the end of a shorter
    // month, so a request sent on 31 January is due on the last day of February.
    const QDate deadline = QDate::currentDate().addMonths(1);
    QCOMPARE(track->item(0, TrackingTab::DEADLINE)->text(),
             deadline.toString(QStringLiteral("dd/MM/yyyy")));

    // The window's clock moves past the deadline.
    const QDate later = deadline.addDays(1);
    // One day past the deadline is enough. Setting the clock also updates the table, since the
    // next line reads the new text without any click.
    window.set_today_for_tests([later] { return later; });
    QCOMPARE(track->item(0, TrackingTab::DEADLINE)->text(),
             deadline.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ⏰"));

    click_named(window, "follow_up");
    QCOMPARE(track->item(0, TrackingTab::STATUS)->text(), QStringLiteral("relancée"));
    const QString letter = widget<QTextEdit>(window, "followup_letter")->toPlainText();
    // The letter must carry the date of the window's clock, not the system date.
    QVERIFY(letter.contains(QStringLiteral("Relance effectuée le : ")
                            + later.toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(letter.contains(QStringLiteral("Jean Dupont\njean.dupont@exemple.fr\n")));
    click_named(window, "open_followup_mail");
    QCOMPARE(mail_client.opened.size(), 1);
    // Compared in encoded form, so that accents, spaces and line breaks of the letter are checked
    // as the mail client receives them. The encoded link is plain ASCII, so toLatin1() loses
    // nothing.
    QCOMPARE(mail_client.opened.first().toEncoded(),
             MailtoBuilder::mailto_url(
                 EMAIL, QStringLiteral("Relance : ") + RemovalRequestBuilder().subject(), letter)
                 .toLatin1());

    click_named(window, "prepare_complaint");
    const QString complaint = widget<QTextEdit>(window, "complaint_text")->toPlainText();
    QVERIFY(complaint.contains(URL));
    QVERIFY(complaint.contains(QStringLiteral("jean.dupont@exemple.fr")));
    click_named(window, "open_complaint_page");
    QCOMPARE(browser.opened, QList<QUrl> {QUrl(CNIL_COMPLAINT_URL)});

    click_named(window, "mark_refused");
    QCOMPARE(stored_requests().first().last(), QStringLiteral("refusée"));

    click_named(window, "export_tracking");
    // The box is open but does not block, so it can be found as a child of the window once the
    // click has returned.
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->text().startsWith(QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QStringLiteral("data/exports/suivi_demandes_")))));
    // The whole text of the box is used as a file path, so any added word would make the opening
    // fail. The separators are turned back from the platform's form first.
    QFile file(QDir::fromNativeSeparators(box->text()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("<td>refusée</td>")));
    box->accept();
}

void TestMainWindowTracking::letters_with_the_default_identity_ask_first_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("ready");
    const QString gdpr = QStringLiteral("✅ Lettre prête ci-dessous.");
    const QString follow_up = QStringLiteral("✅ Lettre de relance prête ci-dessous.");
    const QString complaint = QStringLiteral("✅ Texte prêt ci-dessous.");
    // Three actions with two answers give six rows. Qt Test stores the plain char strings as
    // QString, the type the columns declare.
    for (const char *answer : {"Oui", "Non"}) {
        QTest::addRow("GDPR letter, %s", answer) << "gdpr"
                                                 << "rgpd_out" << answer << gdpr;
        QTest::addRow("follow-up, %s", answer) << "follow_up"
                                               << "followup_letter" << answer << follow_up;
        QTest::addRow("complaint, %s", answer) << "prepare_complaint"
                                               << "complaint_text" << answer << complaint;
    }
}

// "Oui" opens the identity dialog and writes nothing; "Non" writes the letter signed with the
// default first name, brings it into view at 1366 × 768 and says so on the status bar.
void TestMainWindowTracking::letters_with_the_default_identity_ask_first()
{
    QFETCH(QString, action);
    QFETCH(QString, output);
    QFETCH(QString, answer);
    QFETCH(QString, ready);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // The request is long overdue, and the follow-up and complaint actions need one to work on.
    store_sent_requests(1, QStringLiteral("2020-01-31T08:00:00"));
    // The date does not change; setting the clock updates the tracking table, which has not been
    // told of the request written directly to the database.
    window.set_today_for_tests([] { return QDate::currentDate(); });
    // A maximized window would not keep the size set next, and the position checks below need a
    // window really shown at that size.
    window.showNormal();
    window.resize(1366, 768);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *out = widget<QTextEdit>(window, output.toUtf8().constData());
    if (action == "gdpr") {
        // The tabs are chosen by position: 12 for the GDPR letter, 14 for the tracking. Adding or
        // moving a tab before them means changing these numbers.
        tabs->setCurrentIndex(12);
    } else {
        tabs->setCurrentIndex(14);
        widget<QTableWidget>(window, "track")->selectRow(0);
    }
    auto *area = qobject_cast<QScrollArea *>(tabs->currentWidget());
    QVERIFY(area);
    // The page starts at the top, so if the letter is in view later, the action has brought it
    // there.
    QCOMPARE(area->verticalScrollBar()->value(), 0);

    // Must exist before the click, since the question appears as a result of it. It presses the
    // button named by the answer.
    DialogCloser boxes(answer);
    if (action == "gdpr")
        click(window, QStringLiteral("📝 Générer demande RGPD"));
    else
        click_named(window, action.toUtf8().constData());
    const QString question
        = QStringLiteral(
              "👤 Mon identité|Votre identité n'est pas renseignée : la lettre sera signée « %1 ». "
              "Renseigner « 👤 Mon identité » maintenant ?")
              .arg(DEFAULT_USER_FIRSTNAME);
    // A box is recorded as its title and text joined by "|". The list is polled because the box
    // may be seen only after the event loop has run.
    QTRY_COMPARE(boxes.seen(), QStringList {question});
    // Null means that no identity dialog was created, which is what the "Non" answer is checked
    // for further down.
    auto *dialog = window.findChild<IdentityDialog *>(QStringLiteral("identity_dialog"));
    if (answer == "Oui") {
        QTRY_VERIFY(dialog && dialog->isVisible());
        QCOMPARE(out->toPlainText(), QString());
        // The follow-up must not mark the request as "relancée" when its letter was not written.
        QCOMPARE(stored_requests().first().last(), QStringLiteral("envoyée"));
        dialog->reject();
        return;
    }
    QTRY_VERIFY(!out->toPlainText().isEmpty());
    QVERIFY(!dialog);
    QVERIFY(out->toPlainText().contains(DEFAULT_USER_FIRSTNAME));
    QVERIFY2(status(window).endsWith(ready), qPrintable(status(window)));
    // What was written shows in the page, whole when it fits, its top first when not.
    const int top = out->mapTo(area->viewport(), QPoint(0, 0)).y();
    const int shown = std::min(out->height(), area->viewport()->height());
    QVERIFY2(top >= 0 && top + shown <= area->viewport()->height(),
             qPrintable(QStringLiteral("%1 + %2").arg(top).arg(shown)));

    // Once an identity is saved, nothing is asked.
    boxes.boxes.clear();
    out->clear();
    save_identity_through_the_dialog(window, JEAN);
    if (action == "gdpr")
        click(window, QStringLiteral("📝 Générer demande RGPD"));
    else
        click_named(window, action.toUtf8().constData());
    QVERIFY(out->toPlainText().contains(QStringLiteral("Jean")));
    // Leaves time for a question that would come late, through the event loop, before checking
    // that there is none.
    QTest::qWait(30);
    QCOMPARE(boxes.seen(), QStringList());
}

void TestMainWindowTracking::reminder_at_start_data()
{
    QTest::addColumn<int>("late");
    QTest::addColumn<QString>("sent_at");
    QTest::addColumn<QString>("expected");
    // Nothing is inserted for a count of 0, so the empty date is never stored.
    QTest::newRow("none stored") << 0 << QString() << START_MESSAGE;
    // Two open requests within their month: the reminder counts late requests, not open ones.
    QTest::newRow("sent today") << 2 << QDate::currentDate().toString(Qt::ISODate) + "T08:00:00"
                                << START_MESSAGE;
    // Sent on 31 January 2020, these were due on 29 February 2020.
    QTest::newRow("two late") << 2 << QStringLiteral("2020-01-31T08:00:00") << late_reminder(2);
}

void TestMainWindowTracking::reminder_at_start()
{
    QFETCH(int, late);
    QFETCH(QString, sent_at);
    QFETCH(QString, expected);
    WindowFixture fixture;
    store_sent_requests(late, sent_at);

    // The requests were stored after the fixture's window was built, so a second window is needed
    // to see the reminder at start.
    MainWindow second(&fixture.audio, OfflineHttpClient::make());

    QCOMPARE(status(second), expected);
}

void TestMainWindowTracking::reminder_after_a_scan_data()
{
    QTest::addColumn<int>("days_later");
    QTest::addColumn<QString>("expected");
    QTest::newRow("deadline not passed") << 0 << SCAN_DONE;
    // No month has more than 31 days, so 40 days later the deadline has passed whatever day the
    // test runs.
    QTest::newRow("deadline passed") << 40 << late_reminder(1);
}

void TestMainWindowTracking::reminder_after_a_scan()
{
    QFETCH(int, days_later);
    QFETCH(QString, expected);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    store_sent_requests(1, QDate::currentDate().toString(Qt::ISODate) + "T08:00:00");
    const QDate today = QDate::currentDate().addDays(days_later);
    // The request is sent today and only the window's clock moves, so both rows go through the
    // same scan with the same data.
    window.set_today_for_tests([today] { return today; });

    auto *query = widget<QLineEdit>(window, "query");
    query->setText(QStringLiteral("jean dupont"));
    QTest::keyClick(query, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 20000);

    // The reminder takes the place of the message that ends the scan; that message stays when
    // nothing is late.
    QCOMPARE(status(window), expected);
}

void TestMainWindowTracking::database_faults_change_nothing_else_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("GDPR save") << QStringLiteral("gdpr");
    QTest::newRow("group save") << QStringLiteral("group");
    QTest::newRow("status change") << QStringLiteral("status");
}

void TestMainWindowTracking::database_faults_change_nothing_else()
{
    QFETCH(QString, action);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *track = widget<QTableWidget>(window, "track");
    auto *rgpd_out = widget<QTextEdit>(window, "rgpd_out");
    DesktopOpener mail_client({QStringLiteral("mailto")});
    widget<QLineEdit>(window, "rgpd_url")->setText(URL);
    widget<QLineEdit>(window, "rgpd_email")->setText(EMAIL);
    // Saved while writes still work, so there is a request whose status the third case can try to
    // change.
    click(window, SAVE);
    rgpd_out->clear();
    // Another URL is needed: with the first one the request would be found open and kept, nothing
    // would be written and no fault would occur.
    widget<QLineEdit>(window, "rgpd_url")->setText(QStringLiteral("https://autre.example/"));
    scan_events(window).email_found(QStringLiteral("contact@pages.example"), URL,
                                    QStringLiteral("annuaire.example"));
    QVERIFY(writes_stored(window));
    const QList<QStringList> before = stored_requests();
    // Comes after the snapshot and after the preparation, which both need a working database.
    refuse_request_writes();

    if (action == "gdpr") {
        click(window, SAVE);
        // A letter generated for a save that failed must not stay on screen; the box was cleared
        // above to make this visible.
        QCOMPARE(rgpd_out->toPlainText(), QString());
    } else if (action == "group") {
        click(window, SEND_GROUP);
        // The mail is opened before the requests are stored, so it goes out to the mail client
        // even when the save fails.
        QCOMPARE(mail_client.opened.size(), 1);
    } else {
        track->selectRow(0);
        click_named(window, "mark_sent");
    }

    QCOMPARE(status(window), READ_ONLY);
    QCOMPARE(stored_requests(), before);
    QCOMPARE(track->rowCount(), 1);
    // The table must keep showing what is stored: a status or sent date changed on screen before
    // the write succeeded would be caught here.
    QCOMPARE(track->item(0, TrackingTab::STATUS)->text(), QStringLiteral("préparée"));
    QCOMPARE(track->item(0, TrackingTab::SENT)->text(), QString());
}

// Generates main() with a QApplication, which the widgets need. The .moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindowTracking)
#include "test_main_window_tracking.moc"
