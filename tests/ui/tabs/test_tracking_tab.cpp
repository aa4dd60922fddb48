// The tracking tab on its own, over a temporary database: the status steps of a request,
// the follow-up letter handed to the mail client, the CNIL text, the HTML export, the
// deadline shown and reminded under a set clock, values kept as typed, and database faults.

#include "config.h"
#include "mailer/mailto_builder.h"
#include "privacy/cnil_complaint.h"
#include "privacy/followup_letter.h"
#include "privacy/removal_status.h"
#include "privacy/tracking_messages.h"
#include "privacy/tracking_summary.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/file_permissions.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"
#include "theme/theme_manager.h"
#include "ui/tabs/tracking_tab.h"
#include "ui/widgets/widget_factory.h"

#include <QHeaderView>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The tab's prefix followed by SQLite's own error text, so the tests also depend on that wording.
const QString READ_ONLY = QStringLiteral("⚠ Suivi : attempt to write a readonly database");
// Contains no character that HTML escapes, which lets the export test look for it as it stands.
const QString URL = QStringLiteral("https://annuaire.example/fiche?id=42");
const QString EMAIL = QStringLiteral("dpo@annuaire.example");
const QString SUBJECT = QStringLiteral("Demande de suppression de données personnelles");
// The label of the button that DialogCloser is told to press in the export box.
const QString OPEN_FOLDER = QStringLiteral("📂 Ouvrir le dossier");

// A tab over a fresh database and identity file in a temporary working folder, with a clock
// the test sets and the status messages it shows.
struct Fixture
{
    // Must stay first: the database, identity and export paths below are relative and have to
    // resolve inside this temporary folder. It is destroyed last, after those that use it.
    TempWorkdir workdir;
    DatabaseManager db {QStringLiteral("data/ombrelis_pro.sqlite3")};
    IdentityStore identity {QStringLiteral("data/identity.ini")};
    TextExporter exporter {QStringLiteral("data/exports")};
    // The tab reads this through a callback. Rows already shown keep their state until
    // tab.refresh(), so tests that move the clock refresh afterwards.
    QDate today = QDate::currentDate();
    QStringList messages;
    // Must stay last: it is given the objects above, and its two callbacks capture `this` to read
    // `today` and append to `messages`. For the same reason a Fixture must stay where it was
    // built.
    TrackingTab tab {db, identity, exporter, [this] { return today; },
                     [this](const QString &message) { messages.append(message); }};

    QTableWidget *table() const { return tab.findChild<QTableWidget *>(QStringLiteral("track")); }
    // Reads what the table shows, while stored() reads the database; tests compare both to tell a
    // display problem from a storage one. The row must exist, since a missing item would be a null
    // pointer.
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    // Presses a button by object name. click() does nothing on a disabled button, which the
    // follow-up test relies on. A missing button ends this helper, not the calling test, which is
    // then marked as failed.
    void click(const QString &object_name)
    {
        auto *button = tab.findChild<QPushButton *>(object_name);
        QVERIFY2(button, qPrintable(object_name));
        button->click();
    }
    QString text_of(const QString &object_name) const
    {
        return tab.findChild<QTextEdit *>(object_name)->toPlainText();
    }
    QString summary() const
    {
        return tab.findChild<QLabel *>(QStringLiteral("track_summary"))->text();
    }
    // Takes the address before the URL, while the request built below takes the URL first. Both
    // are strings, so the compiler does not notice a swap.
    qint64 save(const QString &email = EMAIL, const QString &url = URL,
                const QString &data = QStringLiteral("- Nom : Zoé Lefèvre"),
                const QString &text = QStringLiteral("Bonjour,\n…"))
    {
        const SavedRequest saved = RemovalTracker(db).save(
            {url, email, QStringLiteral("annuaire.example"), data, SUBJECT, text});
        // The request was saved through a separate tracker, so the tab has to be told to read the
        // rows again.
        tab.refresh();
        return saved.id;
    }
    // Reads from the database on each call. Rows come newest first: after two saves, row 0 is
    // request 2.
    RemovalRequestRow stored(int row = 0) { return RemovalTracker(db).all_requests().at(row); }
};

QString french(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Pixels of the table's viewport within `rows` drawn in the theme's warning colour.
int warning_pixels(QTableWidget *table, int row)
{
    // Renders the viewport into an image, so the real drawing is measured, style sheet included.
    // visualRect() uses the same viewport coordinates.
    const QImage image = table->viewport()->grab().toImage();
    // The rectangle spans from one cell to the other, with the columns in between.
    const QRect area
        = table->visualRect(table->model()->index(row, TrackingTab::URL))
              .united(table->visualRect(table->model()->index(row, TrackingTab::STATUS)));
    const QColor warning(ThemeManager::WARNING_COLOR);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed letters blend with the background, so each channel may differ by up to 39
            // from the warning colour; a channel of 200 accepts 161 to 239.
            if (qAbs(pixel.red() - warning.red()) < 40 && qAbs(pixel.green() - warning.green()) < 40
                && qAbs(pixel.blue() - warning.blue()) < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

// Each test builds a Fixture, prepares requests through save() or directly in the database,
// selects a row and presses buttons by object name. Results are read in three places: the table,
// the stored row and the collected messages. The `_data` methods supply the rows for the test of
// the same name, which reads them with QFETCH by column name.
class TestTrackingTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void request_goes_from_saved_to_exported();
    void buttons_without_a_selection_only_ask_for_one();
    void status_buttons_say_what_they_did_data();
    void status_buttons_say_what_they_did();
    void follow_up_before_the_deadline_asks_first_data();
    void follow_up_before_the_deadline_asks_first();
    void deadline_and_reminder_follow_the_clock_data();
    void deadline_and_reminder_follow_the_clock();
    void late_rows_are_drawn_in_the_warning_colour();
    void deadline_cell_under_a_set_clock_data();
    void deadline_cell_under_a_set_clock();
    void complaint_only_for_refused_or_late_requests();
    void follow_up_only_for_a_sent_request_data();
    void follow_up_only_for_a_sent_request();
    void cells_keep_their_ends_and_the_latest_note_first();
    void values_are_stored_and_shown_as_typed_data();
    void values_are_stored_and_shown_as_typed();
    void read_only_database_changes_nothing();
    void export_failure_is_reported();
    void export_box_opens_the_export_folder();
    void export_folder_that_does_not_open_is_reported();
};

// Follows one request through its whole life in a single fixture, so the order of the steps
// matters: each status is the starting point of the next press, and the message list at the end
// covers them all.
void TestTrackingTab::request_goes_from_saved_to_exported()
{
    Fixture f;
    const UserIdentity jean {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                             QStringLiteral("jean.dupont@exemple.fr"), QString()};
    f.identity.save(jean);
    // While these live, links of the two schemes are recorded in `opened` instead of going to a
    // mail client or a browser.
    DesktopOpener mail_client({QStringLiteral("mailto")});
    DesktopOpener browser({QStringLiteral("https")});
    QCOMPARE(f.save(), 1);
    QCOMPARE(f.summary(),
             QStringLiteral("1 demande(s) : 1 préparée(s), 0 en attente de réponse, "
                            "0 en retard, 0 supprimée(s), 0 refusée(s)."));
    QCOMPARE(f.cell(0, TrackingTab::STATUS), QStringLiteral("préparée"));
    QCOMPARE(f.cell(0, TrackingTab::CREATED), french(QDate::currentDate()));
    // Without a sending date there is no deadline, so both cells stay empty.
    QCOMPARE(f.cell(0, TrackingTab::SENT), QString());
    QCOMPARE(f.cell(0, TrackingTab::DEADLINE), QString());

    // Selected once for the whole test: the selection has to survive the refresh that follows each
    // change, or the later presses would just ask for a selection.
    f.table()->selectRow(0);
    f.click(QStringLiteral("mark_sent"));
    QCOMPARE(f.stored().status, QStringLiteral("envoyée"));
    QCOMPARE(f.cell(0, TrackingTab::STATUS), QStringLiteral("envoyée"));
    QCOMPARE(f.cell(0, TrackingTab::SENT), french(QDate::currentDate()));
    // addMonths() keeps to the end of a shorter month: a request sent on 31 January is due on the
    // last day of February.
    const QDate deadline = QDate::currentDate().addMonths(1);
    QCOMPARE(f.cell(0, TrackingTab::DEADLINE), french(deadline));
    QCOMPARE(f.tab.late_count(), 0);
    QVERIFY(f.summary().contains(QStringLiteral(", 1 en attente de réponse, 0 en retard,")));

    // A month and a day later the request is late, and followed up.
    f.today = deadline.addDays(1);
    f.tab.refresh();
    QCOMPARE(f.tab.late_count(), 1);
    // Copied before the press because the expected letter is built from the request as it stood
    // then, before its status and follow-up date changed.
    const RemovalRequestRow before_follow_up = f.stored();
    f.click(QStringLiteral("follow_up"));
    QCOMPARE(f.stored().status, QStringLiteral("relancée"));
    QVERIFY(!f.stored().last_followup_at.isEmpty());
    // Following up must not move the sending date: the deadline is derived from it, so a new date
    // would make a late request look on time.
    QCOMPARE(f.stored().sent_at, before_follow_up.sent_at);
    const QString letter = FollowUpLetterBuilder().build(before_follow_up, jean, f.today);
    QCOMPARE(f.text_of(QStringLiteral("followup_letter")), letter);
    QVERIFY(letter.contains(QStringLiteral("Ce délai a expiré le ") + french(deadline)));
    QVERIFY(letter.contains(QStringLiteral("Jean Dupont\njean.dupont@exemple.fr\n")));
    // A followed-up request stays late, with its first deadline still marked.
    QCOMPARE(f.cell(0, TrackingTab::DEADLINE), french(deadline) + QStringLiteral(" ⏰"));

    f.click(QStringLiteral("open_followup_mail"));
    QCOMPARE(mail_client.opened.size(), 1);
    // The encoded forms are compared, so the accents and line breaks of the letter are checked as
    // the mail client receives them. The address comes from the builder as plain ASCII, which
    // makes toLatin1() lossless.
    QCOMPARE(mail_client.opened.first().toEncoded(),
             MailtoBuilder::mailto_url(EMAIL, QStringLiteral("Relance : ") + SUBJECT, letter)
                 .toLatin1());

    // Accepted because the request is late; the expected text is built from the row stored after
    // the follow-up.
    f.click(QStringLiteral("prepare_complaint"));
    QCOMPARE(f.text_of(QStringLiteral("complaint_text")),
             CnilComplaintBuilder().build(f.stored(), jean, f.today));
    f.click(QStringLiteral("open_complaint_page"));
    QCOMPARE(browser.opened, QList<QUrl> {QUrl(CNIL_COMPLAINT_URL)});

    f.click(QStringLiteral("mark_refused"));
    QCOMPARE(f.stored().status, QStringLiteral("refusée"));
    // The clock is still past the deadline, but a closed request no longer counts as late.
    QCOMPARE(f.tab.late_count(), 0);
    QVERIFY(f.summary().endsWith(QStringLiteral("0 en retard, 0 supprimée(s), 1 refusée(s).")));
    // A refusal is not final: the same request can still become removed, and it then moves from
    // one count to the other.
    f.click(QStringLiteral("mark_removed"));
    QCOMPARE(f.stored().status, QStringLiteral("supprimée"));
    QVERIFY(!f.stored().resolved_at.isEmpty());
    QVERIFY(f.summary().endsWith(QStringLiteral("1 supprimée(s), 0 refusée(s).")));

    f.click(QStringLiteral("export_tracking"));
    // The box belongs to the tab and is shown without blocking the press, which is why it can be
    // looked up here while still open.
    auto *box = f.tab.findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Export"));
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(box->text().startsWith(QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QStringLiteral("data/exports/suivi_demandes_")))));
    // The text is the bare path of the export, in native form, so turning the separators back
    // gives a name to open.
    QFile file(QDir::fromNativeSeparators(box->text()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll())
                .contains(QStringLiteral("<tr><td>1</td><td>supprimée</td><td>") + URL
                          + QStringLiteral("</td><td>") + EMAIL));
    box->accept();
    // Each status change said what it did, with the tab's date.
    const QString sent_on = french(QDate::currentDate());
    const QString late_on = french(f.today);
    // Five messages in all: opening the mail, opening the complaint page and exporting add none.
    // The first carries the real date, the dated ones after it the clock moved past the deadline.
    QCOMPARE(
        f.messages,
        (QStringList {QStringLiteral("📨 Demande n° 1 marquée envoyée le ") + sent_on + u'.',
                      QStringLiteral("🔁 Demande n° 1 marquée relancée le ") + late_on
                          + QStringLiteral(". ✅ Lettre de relance prête ci-dessous."),
                      QStringLiteral("⚖ Plainte CNIL préparée pour la demande n° 1. ✅ Texte prêt "
                                     "ci-dessous."),
                      QStringLiteral("⛔ Demande n° 1 marquée refusée le ") + late_on + u'.',
                      QStringLiteral("✅ Demande n° 1 marquée supprimée le ") + late_on + u'.'}));
}

void TestTrackingTab::buttons_without_a_selection_only_ask_for_one()
{
    Fixture f;
    f.save();
    DesktopOpener mail_client({QStringLiteral("mailto")});
    const QStringList buttons
        = {"mark_sent", "follow_up", "mark_removed", "mark_refused", "prepare_complaint"};
    for (const QString &name : buttons) {
        // Emptied before each press, so each button has to give the message by itself.
        f.messages.clear();
        f.click(name);
        QCOMPARE(f.messages, QStringList {TrackingMessages::NO_SELECTION});
    }
    QCOMPARE(f.stored().status, QStringLiteral("préparée"));
    QVERIFY(f.text_of(QStringLiteral("followup_letter")).isEmpty());
    QVERIFY(f.text_of(QStringLiteral("complaint_text")).isEmpty());
    // The mail button has no letter to send yet, so it is disabled instead of asking for a
    // selection.
    QVERIFY(!f.tab.findChild<QPushButton *>(QStringLiteral("open_followup_mail"))->isEnabled());
    QVERIFY(mail_client.opened.isEmpty());
}

void TestTrackingTab::status_buttons_say_what_they_did_data()
{
    // The rows below pass plain literals; QtTest turns them into the QString this column declares.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("sent") << "mark_sent"
                          << "📨 Demande n° 1 marquée envoyée le 14/03/2025.";
    QTest::newRow("removed") << "mark_removed"
                             << "✅ Demande n° 1 marquée supprimée le 14/03/2025.";
    QTest::newRow("refused") << "mark_refused"
                             << "⛔ Demande n° 1 marquée refusée le 14/03/2025.";
}

// After a press without a selection, the press with one says what it did.
void TestTrackingTab::status_buttons_say_what_they_did()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    Fixture f;
    // A fixed date set before save() lets the expected messages be written out in full,
    // independent of the day the tests run.
    f.today = QDate(2025, 3, 14);
    f.save();
    // Nothing is selected yet, so this press leaves a request for a selection and no status
    // change; the second comparison would show a message too many otherwise.
    f.click(button);
    QCOMPARE(f.messages, QStringList {TrackingMessages::NO_SELECTION});
    f.table()->selectRow(0);
    f.click(button);
    QCOMPARE(f.messages, (QStringList {TrackingMessages::NO_SELECTION, message}));
}

void TestTrackingTab::follow_up_before_the_deadline_asks_first_data()
{
    // A positive number counts from the sending date, zero and below from the deadline, because a
    // month's length depends on the day the test runs.
    QTest::addColumn<int>("days_after_sending");
    QTest::addColumn<bool>("asked");
    QTest::newRow("the next day") << 1 << true;
    QTest::newRow("on the deadline") << 0 << true;
    QTest::newRow("the day after the deadline") << -1 << false;
}

// `days_after_sending` 0 stands for the deadline's own day, -1 for the day after it.
void TestTrackingTab::follow_up_before_the_deadline_asks_first()
{
    QFETCH(int, days_after_sending);
    QFETCH(bool, asked);
    Fixture f;
    f.save();
    f.table()->selectRow(0);
    // Sent while the clock still shows the real date, so the deadline is one month from today; the
    // clock moves only afterwards.
    f.click(QStringLiteral("mark_sent"));
    const QDate deadline = QDate::currentDate().addMonths(1);
    // For a request sent on 10 March, due on 10 April: 1 gives 11 March, 0 gives 10 April, and -1
    // gives 10 April plus one, the 11th.
    f.today = days_after_sending > 0 ? QDate::currentDate().addDays(days_after_sending)
                                     : deadline.addDays(-days_after_sending);
    f.tab.refresh();
    // Drops the message left by marking the request as sent.
    f.messages.clear();
    const QString question = QStringLiteral("🔁 Relancer|Le délai d'un mois n'est pas écoulé "
                                            "(échéance le %1). Relancer quand même ?")
                                 .arg(french(deadline));
    const QString followed_up
        = QStringLiteral("🔁 Demande n° 1 marquée relancée le %1. ✅ Lettre de relance prête "
                         "ci-dessous.")
              .arg(french(f.today));
    if (!asked) {
        DialogCloser boxes;
        f.click(QStringLiteral("follow_up"));
        QCOMPARE(f.stored().status, QStringLiteral("relancée"));
        QCOMPARE(f.messages, QStringList {followed_up});
        // Gives the event loop time to show a box that would open late, so the empty list below
        // means that none came.
        QTest::qWait(50);
        QCOMPARE(boxes.seen(), QStringList());
        return;
    }

    {
        // The scope ends this closer before the one answering "Oui" is made, so two of them are
        // not at work on the same box.
        DialogCloser boxes;
        boxes.answer = QStringLiteral("Non");
        f.click(QStringLiteral("follow_up"));
        // The question is answered from the event loop after the press has returned, hence the
        // retrying comparison. It also makes sure the answer was given before the checks that
        // nothing changed.
        QTRY_COMPARE(boxes.seen(), QStringList {question});
        QCOMPARE(f.stored().status, QStringLiteral("envoyée"));
        QVERIFY(f.text_of(QStringLiteral("followup_letter")).isEmpty());
        QVERIFY(f.messages.isEmpty());
    }
    DialogCloser boxes;
    boxes.answer = QStringLiteral("Oui");
    f.click(QStringLiteral("follow_up"));
    // Waits for the status itself, since the follow-up is done after the answer and not during the
    // press.
    QTRY_COMPARE(f.stored().status, QStringLiteral("relancée"));
    QCOMPARE(boxes.seen(), QStringList {question});
    QVERIFY(!f.text_of(QStringLiteral("followup_letter")).isEmpty());
    QCOMPARE(f.messages, QStringList {followed_up});
}

void TestTrackingTab::deadline_and_reminder_follow_the_clock_data()
{
    // Two of the five requests below are waiting for an answer, so `late` goes from 0 to 2 at
    // once, on the day after the deadline.
    QTest::addColumn<int>("days_after_deadline");
    QTest::addColumn<int>("late");
    QTest::newRow("before the deadline") << -1 << 0;
    QTest::newRow("on the deadline") << 0 << 0;
    QTest::newRow("the day after") << 1 << 2;
    QTest::newRow("a year after") << 365 << 2;
}

void TestTrackingTab::deadline_and_reminder_follow_the_clock()
{
    QFETCH(int, days_after_deadline);
    QFETCH(int, late);
    Fixture f;
    const QStringList statuses = {"préparée", "envoyée", "relancée", "supprimée", "refusée"};
    for (int n = 0; n < statuses.size(); ++n) {
        // A different URL for each status keeps the five requests distinct.
        const qint64 id = f.save(EMAIL, URL + QString::number(n));
        // Passing through "envoyée" gives the later statuses a sending date. Closed requests then
        // have a deadline behind them too, and their absence from the late count comes from the
        // status alone.
        if (n > 0)
            f.db.update_removal_status(id, QStringLiteral("envoyée"));
        f.db.update_removal_status(id, statuses.at(n));
    }
    f.today = QDate::currentDate().addMonths(1).addDays(days_after_deadline);
    f.tab.refresh();
    QCOMPARE(f.tab.late_count(), late);
    // A late request leaves the waiting count: 2 waiting and 0 late up to the deadline, 0 waiting
    // and 2 late after it.
    QCOMPARE(f.summary(),
             QStringLiteral("5 demande(s) : 1 préparée(s), %1 en attente de réponse, %2 en retard, "
                            "1 supprimée(s), 1 refusée(s).")
                 .arg(2 - late)
                 .arg(late));
    // Counts the rows that carry the clock sign, which must agree with late_count(); the two
    // closed requests stay unmarked.
    int marked = 0;
    for (int row = 0; row < f.table()->rowCount(); ++row)
        marked += f.cell(row, TrackingTab::DEADLINE).endsWith(QStringLiteral(" ⏰")) ? 1 : 0;
    QCOMPARE(marked, late);
    // The reminder is empty exactly when nothing is late.
    QCOMPARE(TrackingSummary::late_reminder(f.tab.late_count()).isEmpty(), late == 0);
}

void TestTrackingTab::late_rows_are_drawn_in_the_warning_colour()
{
    Fixture f;
    // Two requests, of which the second alone is sent. The first, still prepared, has no deadline
    // and serves as the row that must stay in the normal colour.
    f.save(EMAIL, URL + u'1');
    f.save(EMAIL, URL + u'2');
    f.db.update_removal_status(2, QStringLiteral("envoyée"));
    f.today = QDate::currentDate().addMonths(2);
    f.tab.refresh();
    // Large enough for both rows and the measured columns to be in view, as cells scrolled out of
    // sight would not be drawn into the image.
    f.tab.resize(1400, 900);
    // The real theme is applied because a style sheet can override the colour set on an item.
    // Checking the items alone would miss that, hence the pixel counts at the end.
    ThemeManager::apply(&f.tab);
    f.tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tab));

    // Row 0 is request 2, the late one.
    const QColor warning(ThemeManager::WARNING_COLOR);
    for (int column = 0; column < TrackingTab::COLUMN_COUNT; ++column) {
        QCOMPARE(f.table()->item(0, column)->foreground().color(), warning);
        // No brush means that the item sets no colour and the theme decides.
        QCOMPARE(f.table()->item(1, column)->foreground().style(), Qt::NoBrush);
    }
    // A threshold, not an exact number, since the count depends on the font. The other row allows
    // none at all.
    QVERIFY(warning_pixels(f.table(), 0) > 20);
    QCOMPARE(warning_pixels(f.table(), 1), 0);
}

void TestTrackingTab::deadline_cell_under_a_set_clock_data()
{
    QTest::addColumn<QString>("sent_at");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("deadline");
    // 31 January plus one month is cut to 29 February 2024. That day is still on time although the
    // request left at 23:59:59: whole days count, not hours.
    QTest::newRow("leap February, on the day")
        << "2024-01-31T23:59:59" << QDate(2024, 2, 29) << "29/02/2024";
    QTest::newRow("leap February, the day after")
        << "2024-01-31T23:59:59" << QDate(2024, 3, 1) << "29/02/2024 ⏰";
    // The same sending day in a common year is due on the 28th, so 1 March is already late.
    QTest::newRow("common February")
        << "2025-01-31T00:00:00" << QDate(2025, 3, 1) << "28/02/2025 ⏰";
    // The month runs over into the next year: 31 December gives 31 January, still on time that
    // day.
    QTest::newRow("year's end") << "2025-12-31T12:00:00" << QDate(2026, 1, 31) << "31/01/2026";
}

void TestTrackingTab::deadline_cell_under_a_set_clock()
{
    QFETCH(QString, sent_at);
    QFETCH(QDate, today);
    QFETCH(QString, deadline);
    Fixture f;
    f.save();
    f.db.update_removal_status(1, QStringLiteral("envoyée"));
    // The status change above stamps the current time, so the date is overwritten afterwards,
    // straight in the database file. No WHERE clause is needed with a single request stored.
    raw_sqlite::execute(f.db.db_path(), QStringLiteral("UPDATE removal_requests SET sent_at = ?"),
                        {sent_at});
    f.today = today;
    f.tab.refresh();
    // The first ten characters are the date, "2024-01-31" out of "2024-01-31T23:59:59".
    QCOMPARE(f.cell(0, TrackingTab::SENT),
             french(QDate::fromString(sent_at.left(10), Qt::ISODate)));
    QCOMPARE(f.cell(0, TrackingTab::DEADLINE), deadline);
}

void TestTrackingTab::complaint_only_for_refused_or_late_requests()
{
    Fixture f;
    f.save();
    f.db.update_removal_status(1, QStringLiteral("envoyée"));
    f.tab.refresh();
    f.table()->selectRow(0);
    // Sent today, so neither refused nor late: the press must explain itself and leave the text
    // empty.
    f.click(QStringLiteral("prepare_complaint"));
    QCOMPARE(f.messages, QStringList {TrackingMessages::COMPLAINT_NOT_DUE});
    QVERIFY(f.text_of(QStringLiteral("complaint_text")).isEmpty());

    f.click(QStringLiteral("mark_refused"));
    // The date has not changed; the refusal alone makes the complaint possible.
    f.click(QStringLiteral("prepare_complaint"));
    const QString text = f.text_of(QStringLiteral("complaint_text"));
    QVERIFY(text.contains(QStringLiteral("Le site a refusé d'effacer ces données.")));
    // Nothing saved yet: signed with the defaults.
    QVERIFY(text.endsWith(QStringLiteral("Plaignant : ") + DEFAULT_USER_FIRSTNAME
                          + QStringLiteral("\nAdresse email : ") + DEFAULT_USER_EMAIL + u'\n'));
}

void TestTrackingTab::follow_up_only_for_a_sent_request_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("tooltip");
    const QString letter
        = QStringLiteral("Rédige la lettre de relance de la demande sélectionnée.");
    const QString closed = QStringLiteral("Demande close : rien à relancer.");
    // The disabled button explains itself in its tooltip, with one text for a request not sent yet
    // and another for the two closed statuses.
    QTest::newRow("prepared") << "préparée" << false << TrackingMessages::FOLLOW_UP_NEEDS_SENT;
    QTest::newRow("sent") << "envoyée" << true << letter;
    QTest::newRow("followed up") << "relancée" << true << letter;
    QTest::newRow("removed") << "supprimée" << false << closed;
    QTest::newRow("refused") << "refusée" << false << closed;
}

// A request never sent has nothing to follow up: no letter citing a request "du {date}" of
// that very day, no "relancée" status.
void TestTrackingTab::follow_up_only_for_a_sent_request()
{
    QFETCH(QString, status);
    QFETCH(bool, enabled);
    QFETCH(QString, tooltip);
    Fixture f;
    f.save();
    auto *follow_up = f.tab.findChild<QPushButton *>(QStringLiteral("follow_up"));
    // Without a selection it asks for one.
    QVERIFY(follow_up->isEnabled());
    // save() already leaves the request prepared, so this case needs no change of status.
    if (status != RemovalStatus::PREPARED)
        f.db.update_removal_status(1, status);
    // Two months on, the deadline has passed, so the press below is not held up by the question
    // asked before it.
    f.today = QDate::currentDate().addMonths(2);
    f.tab.refresh();
    f.table()->selectRow(0);
    QCOMPARE(follow_up->isEnabled(), enabled);
    QCOMPARE(follow_up->toolTip(), tooltip);
    // The selection follows the rows read again.
    f.tab.refresh();
    QCOMPARE(follow_up->isEnabled(), enabled);
    // In the disabled cases this press does nothing, and the next two lines check that neither the
    // status nor the letter changed.
    f.click(QStringLiteral("follow_up"));
    QCOMPARE(f.stored().status, enabled ? RemovalStatus::FOLLOWED_UP : status);
    QCOMPARE(f.text_of(QStringLiteral("followup_letter")).isEmpty(), !enabled);
    f.table()->clearSelection();
    // Enabled again whatever the status was, so that pressing it can ask for a selection.
    QVERIFY(follow_up->isEnabled());
}

// A URL and an address too long for their column keep both ends in sight and show whole in
// their tooltip; the ID column is as narrow as its numbers; the notes show the latest first.
void TestTrackingTab::cells_keep_their_ends_and_the_latest_note_first()
{
    Fixture f;
    const QString url = QStringLiteral("https://annuaire.example/fiche/jean-dupont-paris-75002"
                                       "?ref=recherche&page=3&tri=date");
    const QString email = QStringLiteral("protection-des-donnees-personnelles@annuaire.example");
    f.save(email, url);
    // Each note is added as a new line below the earlier ones; the tooltip is expected in the
    // reverse order.
    f.db.append_removal_note(1, QStringLiteral("Vérifié le 20/11/2026 : toujours visible"));
    f.db.append_removal_note(1, QStringLiteral("Vérifié le 01/01/2027 : page supprimée"));
    f.tab.refresh();
    // The width is fixed and the window really shown, because the column sizes checked below exist
    // only after a layout.
    f.tab.resize(1300, 600);
    f.tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tab));

    QCOMPARE(f.table()->wordWrap(), false);
    // Compared through the same helper the tab uses, which keeps the test independent of how a
    // plain tooltip is wrapped.
    QCOMPARE(f.table()->item(0, TrackingTab::URL)->toolTip(), widgets::plain_tooltip(url));
    QCOMPARE(f.table()->item(0, TrackingTab::EMAIL)->toolTip(), widgets::plain_tooltip(email));
    QCOMPARE(f.table()->item(0, TrackingTab::NOTES)->toolTip(),
             widgets::plain_tooltip(QStringLiteral("Vérifié le 01/01/2027 : page supprimée\n"
                                                   "Vérifié le 20/11/2026 : toujours visible")));
    // The notes stay stored, and edited, oldest first.
    QCOMPARE(f.cell(0, TrackingTab::NOTES),
             QStringLiteral("Vérifié le 20/11/2026 : toujours visible\n"
                            "Vérifié le 01/01/2027 : page supprimée"));
    const QHeaderView *header = f.table()->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(TrackingTab::ID), QHeaderView::ResizeToContents);
    QVERIFY2(header->sectionSize(TrackingTab::ID) < 60,
             qPrintable(QString::number(header->sectionSize(TrackingTab::ID))));
    // The address column is wider than its header and capped: the address is elided.
    QVERIFY(header->sectionSize(TrackingTab::EMAIL) > header->sectionSizeHint(TrackingTab::EMAIL));
    // Narrower than the address drawn in the table's font, so the text cannot fit and has to be
    // elided.
    QVERIFY(header->sectionSize(TrackingTab::EMAIL)
            < f.table()->fontMetrics().horizontalAdvance(email));
}

void TestTrackingTab::values_are_stored_and_shown_as_typed_data()
{
    QTest::addColumn<QString>("value");
    // A quote that would end an SQL string, a comment mark and the LIKE wildcards: the text must
    // be treated as data throughout.
    QTest::newRow("quotes and SQL")
        << QStringLiteral("'); DROP TABLE removal_requests; -- \"x\" %_");
    // An entity already written as "&amp;" must not be decoded, nor the tags interpreted.
    QTest::newRow("markup") << QStringLiteral("<script>alert('x')</script> &amp; <b>");
    // Emoji made of several code points, both kinds of line break, a tab and a trailing space:
    // trimming or normalising any of these would fail the comparison.
    QTest::newRow("emoji and lines")
        << QStringLiteral("Zoé 👩‍💻 🇫🇷\nligne 2\r\n\tfin ");
    QTest::newRow("100,000 characters") << QString(100000, QChar(u'é'));
}

void TestTrackingTab::values_are_stored_and_shown_as_typed()
{
    QFETCH(QString, value);
    Fixture f;
    // The value goes into all four free texts: address, URL, data and letter.
    f.save(value + QStringLiteral("@x.fr"), QStringLiteral("https://x.fr/") + value, value, value);
    QCOMPARE(f.cell(0, TrackingTab::URL), QStringLiteral("https://x.fr/") + value);
    QCOMPARE(f.cell(0, TrackingTab::EMAIL), value + QStringLiteral("@x.fr"));
    QCOMPARE(f.cell(0, TrackingTab::DATA), value);

    // Changing the item's text is what an edit in the cell does; the tab reacts by saving the
    // note, with no button to press.
    f.table()->item(0, TrackingTab::NOTES)->setText(value);
    QCOMPARE(f.stored().notes, value);
    // Reads the note back from the database, so the cell no longer shows just what was typed into
    // it.
    f.tab.refresh();
    QCOMPARE(f.cell(0, TrackingTab::NOTES), value);
    // A saved note is silent; a message here would be a reported fault.
    QVERIFY(f.messages.isEmpty());
}

void TestTrackingTab::read_only_database_changes_nothing()
{
    Fixture f;
    f.save();
    f.db.update_removal_status(1, QStringLiteral("envoyée"));
    f.db.update_removal_notes(1, QStringLiteral("appelé le 3"));
    // Makes the request late, so the follow-up goes straight to the write that must fail, without
    // a question first.
    f.today = QDate::currentDate().addMonths(2);
    f.tab.refresh();
    f.table()->selectRow(0);
    {
        ReadOnlyFile read_only(f.db.db_path());
        FilePermissionsEnforced enforced;
        // Some users, root among them, can write despite the permissions. The write would then
        // succeed and the test would prove nothing, so it is skipped.
        if (!FilePermissionsEnforced::write_refused(f.db.db_path()))
            QSKIP("file permissions cannot be enforced for this user");
        for (const char *name : {"mark_sent", "follow_up", "mark_removed", "mark_refused"}) {
            f.messages.clear();
            f.click(name);
            // One message for each press: the fault is reported once, with no success text beside
            // it.
            QCOMPARE(f.messages, QStringList {READ_ONLY});
            QCOMPARE(f.cell(0, TrackingTab::STATUS), QStringLiteral("envoyée"));
        }
        f.messages.clear();
        f.table()->item(0, TrackingTab::NOTES)->setText(QStringLiteral("perdu"));
        QCOMPARE(f.messages, QStringList {READ_ONLY});
        // The cell shows the typed text at first and returns to the stored note from the event
        // loop, hence the retry.
        QTRY_COMPARE(f.cell(0, TrackingTab::NOTES), QStringLiteral("appelé le 3"));
    }
    QCOMPARE(f.stored().status, QStringLiteral("envoyée"));
    QVERIFY(f.stored().last_followup_at.isEmpty());
    // The letter must not appear when its status could not be stored, or a follow-up could be
    // mailed that the tracking does not know of.
    QVERIFY(f.text_of(QStringLiteral("followup_letter")).isEmpty());
    QVERIFY(!f.tab.findChild<QPushButton *>(QStringLiteral("open_followup_mail"))->isEnabled());
    // The rows are still in place and still late: a failed write does not empty the table.
    QCOMPARE(f.tab.late_count(), 1);
    QCOMPARE(f.cell(0, TrackingTab::ID), QStringLiteral("1"));
}

void TestTrackingTab::export_failure_is_reported()
{
    Fixture f;
    f.save();
    // The export folder's place is taken by a file: nothing can be written in it.
    QVERIFY(QDir(f.exporter.export_dir()).removeRecursively());
    // The file stops the export folder from being made again, and does so even for a user whom
    // permissions do not hold back.
    QFile blocker(f.exporter.export_dir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    f.click(QStringLiteral("export_tracking"));
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().startsWith(QStringLiteral("⚠ Suivi : ")),
             qPrintable(f.messages.first()));
    // The export box announces a written file, so a failure must show the message alone.
    QVERIFY(!f.tab.findChild<QMessageBox *>());
}

void TestTrackingTab::export_box_opens_the_export_folder()
{
    Fixture f;
    f.save();
    // Receives the folder's link in place of a file manager, which an offscreen run does not have.
    DesktopOpener file_manager({QStringLiteral("file")});
    DialogCloser boxes(OPEN_FOLDER);

    f.click(QStringLiteral("export_tracking"));

    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("data/exports"));
    // The folder opens once the box's button has been pressed from the event loop, so the
    // comparison is retried.
    QTRY_COMPARE(file_manager.opened, QList<QUrl> {QUrl::fromLocalFile(folder)});
    QCOMPARE(boxes.boxes.size(), 1);
    // With the separator added, the text must be a path inside the folder, not the folder itself
    // or a neighbour whose name starts alike.
    QVERIFY2(
        boxes.boxes.first().text.startsWith(QDir::toNativeSeparators(folder) + QDir::separator()),
        qPrintable(boxes.boxes.first().text));
}

void TestTrackingTab::export_folder_that_does_not_open_is_reported()
{
    Fixture f;
    f.save();
    DialogCloser boxes(OPEN_FOLDER); // the offscreen desktop has no file manager

    f.click(QStringLiteral("export_tracking"));

    // The first box is the export's, whose button is pressed; the second is the warning that
    // follows from it.
    QTRY_COMPARE(boxes.boxes.size(), 2);
    const DialogCloser::SeenBox &warning = boxes.boxes.last();
    QCOMPARE(warning.title, QStringLiteral("Ouverture impossible"));
    QCOMPARE(warning.text,
             QStringLiteral("Le dossier n'a pas pu être ouvert : ")
                 + QDir::toNativeSeparators(
                     QDir::current().absoluteFilePath(QStringLiteral("data/exports"))));
    QCOMPARE(warning.icon, QMessageBox::Warning);
    // The message contains a path, which may hold characters that rich text would interpret.
    QCOMPARE(warning.format, Qt::PlainText);
    // The export itself succeeded, so the status messages stay empty and the warning box is the
    // one place where the failure is told.
    QVERIFY(f.messages.isEmpty());
}

QTEST_MAIN(TestTrackingTab)
#include "test_tracking_tab.moc"
