/*
 * Drives the real main window to pin down its fraud analysis, the import of pasted reports, and
 * the texts it prepares for RGPD requests and Bloctel. The tests each build their own
 * WindowFixture, find widgets by object name, fill them in and click buttons by label, then
 * compare tables, boxes, dialogs, sounds and stored rows with exact text. The database file is
 * shared: the window writes to it while the tests read it, or add triggers to it, through
 * connections of their own. That is how a write is made to fail at a chosen row. Where dialogs
 * matter, a DialogCloser is created before the first click and records each one as "title|text".
 */
#include "config.h"
#include "contacts/search_engines.h"
#include "database/database_manager.h"
#include "fraud/fraud_detector.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/painted_colours.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/fraud_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The source given for the contacts injected by hand: an engine's result page.
const QString SOURCE = QStringLiteral("https://www.google.com/search?q=x");
// Buttons are looked up by their full label, emoji included, so a label reworded in the window has
// to be reworded here too.
const QString ANALYSE = QStringLiteral("🔎 Analyser les éléments collectés");
const QString REPORT = QStringLiteral("🚩 Signaler la liste collée");
const QString IMPORT = QStringLiteral("📥 Importer signalements");

// QVERIFY2 returns from this helper and not from the test that called it. A missing button is
// recorded as a failure, but the caller's next lines still run.
void click(QObject &root, const QString &text)
{
    QPushButton *found = button(root, text);
    QVERIFY2(found, qPrintable(text));
    // QPushButton::click() does nothing on a disabled button; the long import test relies on this.
    found->click();
}

// Every row of the fraud table as "type | value | score | level | reasons | colour", the
// colour being "red", "yellow" or "-" (default) and the same on all five cells.
QStringList fraud_rows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        QStringList colours;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            if (!item) {
                cells << QStringLiteral("<none>");
                continue;
            }
            cells << item->text();
            // No expected row contains this suffix, so a cell the user could edit makes the
            // comparison fail.
            if (item->flags() & Qt::ItemIsEditable)
                cells.last() += QStringLiteral(" <editable>");
            // An unset foreground comes back as an invalid QVariant, meaning the theme's own text
            // colour.
            const QVariant foreground = item->data(Qt::ForegroundRole);
            if (!foreground.isValid())
                colours << QStringLiteral("-");
            else if (foreground.value<QBrush>().color() == QColor(Qt::red))
                colours << QStringLiteral("red");
            else if (foreground.value<QBrush>().color() == QColor(Qt::yellow))
                colours << QStringLiteral("yellow");
            else
                colours << foreground.value<QBrush>().color().name();
        }
        // Five equal colours shrink to one word. A row painted unevenly would read "red/-" and
        // match no expected row.
        colours.removeDuplicates();
        rows << (cells + QStringList {colours.join(u'/')}).join(QStringLiteral(" | "));
    }
    return rows;
}

// The colour each of `rows` is painted in, as the user sees it: "red", "yellow", or "-"
// when neither shows.
QStringList painted_row_colours(MainWindow &window, QTableWidget *table, const QList<int> &rows)
{
    // Brings forward the tab that contains the table, since a page that is not current is not laid
    // out and painted for the user.
    auto *tabs = window.findChild<QTabWidget *>();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(table))
            tabs->setCurrentIndex(i);
    }
    window.show();
    // The returned text matches no list of colours, so the caller's comparison fails and prints
    // the reason.
    if (!QTest::qWaitForWindowExposed(&window))
        return {QStringLiteral("window not shown")};
    QStringList colours;
    for (const int row : rows) {
        // The picture below covers just the visible part of the table, so the row has to be
        // scrolled into view first.
        table->scrollToItem(table->item(row, 1));
        const QImage image = table->viewport()->grab().toImage();
        // visualItemRect() is in viewport coordinates, the same as the grabbed picture, so the
        // rectangle can be used on it unchanged.
        const QRect cell = table->visualItemRect(table->item(row, 1));
        // Counts pixels of the pure colour inside the cell and wants more than ten, so a stray
        // pixel does not pass for coloured text.
        if (painted_colours::count(image, cell, Qt::red) > 10)
            colours << QStringLiteral("red");
        else if (painted_colours::count(image, cell, Qt::yellow) > 10)
            colours << QStringLiteral("yellow");
        else
            colours << QStringLiteral("-");
    }
    return colours;
}

// The reports stored in the window's database, newest first.
QList<FraudReport> stored_reports(qint64 limit = 500)
{
    // Opens a separate connection that closes when the function returns. The default limit hides
    // anything past 500 reports, so tests with longer lists pass -1 to read them all.
    DatabaseManager db(DB_PATH);
    return FraudDetector(db).list_reports(limit);
}

// Makes the database refuse every new fraud report once `count` are stored, as a file that
// has turned read-only would.
void refuse_reports_from(int count)
{
    // The condition is evaluated before each insert. With a count of 3, the third report still
    // goes in because two are stored, and the fourth is refused. ABORT undoes just the failing
    // statement, and its message is the text the tests expect in the dialog.
    raw_sqlite::execute(DB_PATH,
                        QStringLiteral("CREATE TRIGGER refuse_writes BEFORE INSERT ON fraud_reports"
                                       " WHEN (SELECT COUNT(*) FROM fraud_reports) >= %1"
                                       " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly"
                                       " database'); END")
                            .arg(count));
}

// The report list with its timestamps replaced by "<t>".
QString reports_text(const QTextEdit *box)
{
    // The multiline option lets ^ match at each line start, so a date is replaced where a report
    // begins and not inside a reported value. "05/03/2025 14:07 — domain" becomes "<t> — domain".
    static const QRegularExpression stamp(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d — )"),
                                          QRegularExpression::MultilineOption);
    return QString(box->toPlainText()).replace(stamp, QStringLiteral("<t> — "));
}

} // namespace

// Qt Test runs a slot whose name ends in "_data" before the test it is named after, then runs that
// test once per row of the table it filled. The window is built inside the test, so each row gets
// a fresh one.
class TestMainWindowFraud : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabs_are_laid_out();
    void empty_analysis_and_empty_base();
    void reporting_a_pasted_list();
    void pasted_lines_are_routed_data();
    void pasted_lines_are_routed();
    void hostile_lines_are_stored_and_shown_as_typed();
    void a_long_list_is_imported_whole();
    void database_failure_during_a_long_import_data();
    void database_failure_during_a_long_import();
    void too_large_a_list_is_refused_data();
    void too_large_a_list_is_refused();
    void database_failure_during_import();
    void database_failure_during_analysis();
    void letters_before_any_search();
    void letters_and_analysis_after_a_search();
    void bloctel_buttons_open_the_service_pages();
};

// Pins the initial state and layout of the fraud, RGPD, Bloctel and tracking widgets before any
// action.
void TestMainWindowFraud::tabs_are_laid_out()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    auto *fraud_reports_box = widget<QTextEdit>(window, "fraud_reports_box");
    auto *tabs = widget<QTabWidget>(window, "tabs");
    auto *rgpd_name = widget<QLineEdit>(window, "rgpd_name");
    auto *rgpd_url = widget<QLineEdit>(window, "rgpd_url");
    auto *rgpd_out = widget<QTextEdit>(window, "rgpd_out");
    auto *b_out = widget<QTextEdit>(window, "b_out");
    auto *b_notes = widget<QTextEdit>(window, "b_notes");
    auto *track = widget<QTableWidget>(window, "track");

    QCOMPARE(fraud_input->placeholderText(),
             QStringLiteral("Colle ici un numéro, un email, un domaine ou une liste à signaler / "
                            "analyser..."));
    QCOMPARE(fraud_input->minimumHeight(), 110);
    QVERIFY(!fraud_input->isReadOnly());
    QVERIFY(fraud_reports_box->isReadOnly());
    QCOMPARE(fraud_reports_box->minimumHeight(), 160);
    QCOMPARE(fraud_table->rowCount(), 0);
    QStringList headers;
    for (int column = 0; column < fraud_table->columnCount(); ++column)
        headers << fraud_table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList {"Type", "Valeur", "Score", "Niveau", "Raisons"}));
    // The value and the reasons share the spare width, while the score stays a column the user can
    // resize.
    QCOMPARE(fraud_table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(fraud_table->horizontalHeader()->sectionResizeMode(4), QHeaderView::Stretch);
    QCOMPARE(fraud_table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive);
    QCOMPARE(fraud_table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The search starts from the tab at index 11, so the position of the fraud tab is part of the
    // check. The Bloctel buttons below are tied to index 13 in the same way.
    for (const QString &text : {ANALYSE, REPORT, IMPORT})
        QVERIFY2(button(*tabs->widget(11), text), qPrintable(text));

    // The name starts from the configured default, while the URL starts empty.
    QCOMPARE(rgpd_name->text(), DEFAULT_USER_FIRSTNAME);
    QCOMPARE(rgpd_url->text(), QString());
    QCOMPARE(rgpd_out->minimumHeight(), 300);
    QCOMPARE(rgpd_out->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(b_out->minimumHeight(), 300);
    QCOMPARE(b_notes->minimumHeight(), 80);
    for (const QString &text :
         {QStringLiteral("📝 Générer rapport Bloctel"), QStringLiteral("🌐 Ouvrir Bloctel"),
          QStringLiteral("🚨 Signalement")})
        QVERIFY2(button(*tabs->widget(13), text), qPrintable(text));

    QCOMPARE(track->rowCount(), 0);
    headers.clear();
    for (int column = 0; column < track->columnCount(); ++column)
        headers << track->horizontalHeaderItem(column)->text();
    QCOMPARE(headers,
             (QStringList {"ID", "URL", "Email", "Données", "Statut", "Notes", "Créée le",
                           "Envoyée le", "Échéance"}));
    // The URL takes the room left; the data and the notes keep a width the user can change;
    // the ID, the status and the dates are as wide as their content.
    QCOMPARE(track->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    for (int column : {3, 5})
        QCOMPARE(track->horizontalHeader()->sectionResizeMode(column), QHeaderView::Interactive);
    for (int column : {0, 4, 6, 7, 8})
        QCOMPARE(track->horizontalHeader()->sectionResizeMode(column),
                 QHeaderView::ResizeToContents);
}

void TestMainWindowFraud::empty_analysis_and_empty_base()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    auto *fraud_reports_box = widget<QTextEdit>(window, "fraud_reports_box");
    DialogCloser boxes;

    // The reports box stays blank until an analysis runs; the click below is what fills it, even
    // when there is nothing to report.
    QCOMPARE(fraud_reports_box->toPlainText(), QString());
    click(window, ANALYSE);
    QCOMPARE(fraud_table->rowCount(), 0);
    QCOMPARE(fraud_reports_box->toPlainText(),
             QStringLiteral("Aucun signalement local pour l'instant."));
    QCOMPARE(boxes.seen(), QStringList());
}

// Pastes a mixed list and follows it through both paths, which read a line differently: the import
// stores a cleaned value, while the analysis rates the line together with the contacts already
// collected. Reporting triggers the analysis too, so one click fills the table and the reports
// box.
void TestMainWindowFraud::reporting_a_pasted_list()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    auto *fraud_reports_box = widget<QTextEdit>(window, "fraud_reports_box");
    const RecordingAudio &audio = fixture.audio;
    DialogCloser boxes;
    // Found in this run only (the file refused its row), and found and stored: one of each
    // kind joins the analysis.
    raw_sqlite::execute(DB_PATH,
                        QStringLiteral("CREATE TRIGGER refuse_emails BEFORE INSERT"
                                       " ON collected_emails BEGIN SELECT"
                                       " RAISE(ABORT, 'refused'); END"));
    scan_events(window).email_found(QStringLiteral("jean@faux-site.example"), SOURCE, QString());
    // The refused write has to be over before the trigger is dropped; otherwise the e-mail could
    // still be stored and the "found in this run only" case would be lost.
    QVERIFY(writes_stored(window));
    raw_sqlite::execute(DB_PATH, QStringLiteral("DROP TRIGGER refuse_emails"));
    scan_events(window).phone_found(QStringLiteral("0899123456"), SOURCE, QString());
    QVERIFY(writes_stored(window));
    // The console's lines about these contacts play their own sound when shown.
    auto *console = widget<ScanConsole>(window, "console");
    // One flush may leave lines pending, so it is repeated until none is left. Otherwise their
    // sounds could be played later and be counted with those of the import.
    while (!console->pending().isEmpty())
        window.console_tab().flush();
    // The sounds played so far are skipped below, leaving those caused by the click.
    const qsizetype sounds_before = audio.played.size();

    // Eight lines, of which the import skips the comment and the blank one: six reports. The
    // others cover capitals, surrounding spaces, dots in a number, a URL with a path and an
    // address inside a sentence.
    const QString pasted = QStringLiteral("# liste du jour\n"
                                          "Escroc@Exemple.FR\n"
                                          "  06.12.34.56.78  \n"
                                          "\n"
                                          "arnaque-colis.xyz\n"
                                          "https://Faux-Site.example/page\n"
                                          "écrivez à Contact@Arnaque.fr svp\n"
                                          "site2.example");
    fraud_input->setPlainText(pasted);
    click(window, REPORT);

    QCOMPARE(boxes.seen(),
             QStringList {"Signalements ajoutés|6 signalement(s) ajouté(s) à la base locale."});
    QCOMPARE(audio.played.mid(sounds_before), QStringList {"success"});
    // The pasted list stays in place, which lets the import button below be tried on the same
    // text.
    QCOMPARE(fraud_input->toPlainText(), pasted);
    // Nine rows by falling score: the seven lines that are not blank plus the two collected
    // contacts. jean@faux-site.example reaches 70 because its domain was reported by this very
    // paste. site2.example is stored as a domain but rated as a phone because of its digit, so its
    // own report does not count towards its 30 points.
    const QStringList expected_rows {
        "domain | arnaque-colis.xyz | 100 | RISQUE ÉLEVÉ | domaine déjà signalé (signalé), "
        "mots-clés sensibles dans le domaine, extension souvent à vérifier | red",
        "phone | 06 12 34 56 78 | 90 | RISQUE ÉLEVÉ | numéro déjà signalé (signalé), mobile : "
        "à vérifier si démarchage répété | red",
        "domain | faux-site.example | 85 | RISQUE ÉLEVÉ | domaine déjà signalé (signalé) | red",
        "email | escroc@exemple.fr | 80 | RISQUE ÉLEVÉ | email déjà signalé (signalé) | red",
        "email | jean@faux-site.example | 70 | RISQUE MOYEN | domaine déjà signalé (signalé) | "
        "yellow",
        "phone | site2.example | 30 | À VÉRIFIER | séquence très répétitive | -",
        "phone | 08 99 12 34 56 | 25 | À VÉRIFIER | préfixe surtaxé ou spécial possible | -",
        "email | écrivez à contact@arnaque.fr svp | 0 | RAS | aucun signalement local | -",
        // The analysis skips blank lines only: a comment is rated as a domain.
        "domain | # liste du jour | 0 | RAS | aucun signalement local | -"};
    QCOMPARE(fraud_rows(fraud_table), expected_rows);
    // And the user sees them: red, yellow, and the theme's text colour below 45.
    QCOMPARE(painted_row_colours(window, fraud_table, {0, 4, 5}),
             (QStringList {"red", "yellow", "-"}));

    // The reverse of the pasted order, since the newest report comes first. The values are the
    // cleaned ones: the host without its scheme and path, the number with spaces, and the address
    // taken out of its sentence.
    const QString expected_reports
        = QStringLiteral("<t> — domain — site2.example — signalé — utilisateur\n"
                         "  Import liste signalements\n"
                         "<t> — email — contact@arnaque.fr — signalé — utilisateur\n"
                         "  Import liste signalements\n"
                         "<t> — domain — faux-site.example — signalé — utilisateur\n"
                         "  Import liste signalements\n"
                         "<t> — domain — arnaque-colis.xyz — signalé — utilisateur\n"
                         "  Import liste signalements\n"
                         "<t> — phone — 06 12 34 56 78 — signalé — utilisateur\n"
                         "  Import liste signalements\n"
                         "<t> — email — escroc@exemple.fr — signalé — utilisateur\n"
                         "  Import liste signalements");
    QCOMPARE(reports_text(fraud_reports_box), expected_reports);

    // The import button does the same: the same reports, written again.
    click(window, IMPORT);
    QCOMPARE(boxes.seen().size(), 2);
    QCOMPARE(boxes.seen().last(),
             QStringLiteral("Signalements ajoutés|6 signalement(s) ajouté(s) à la base locale."));
    QCOMPARE(fraud_rows(fraud_table), expected_rows);
    QCOMPARE(reports_text(fraud_reports_box), expected_reports);
    // Two imports announced six reports each, yet six rows exist: reporting the same value again
    // does not add a second row.
    QCOMPARE(stored_reports().size(), 6);
}

// Each row gives one typed line and the exact table row it must produce, in the format of
// fraud_rows(). The column names have to match those fetched by the test.
void TestMainWindowFraud::pasted_lines_are_routed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("row");

    // One digit is enough to have the line rated as a phone, and a sequence made of a single digit
    // counts as repetitive.
    QTest::newRow("domain with a digit is rated as a phone")
        << "site2.example"
        << "phone | site2.example | 30 | À VÉRIFIER | séquence très répétitive | -";
    // The digits send it to the phone rating as well, but 2, 0 and 4 are varied enough to add no
    // points. The text keeps its scheme, capitals and path, unlike the URLs without digits below.
    QTest::newRow("URL with digits keeps its text")
        << "https://Site-2024.fr/Page"
        << "phone | https://Site-2024.fr/Page | 0 | RAS | aucun signalement local | -";
    // The whole sentence is kept as the value and put in lower case; the address is not cut out of
    // it as the import would do.
    QTest::newRow("address among words is one lower-cased e-mail")
        << "Écrire à Support@Banque.fr"
        << "email | écrire à support@banque.fr | 18 | RAS | mots-clés sensibles dans l'adresse | -";
    QTest::newRow("host of an https URL")
        << "https://www.Secure-Login-Portail.xyz/verif"
        << "domain | secure-login-portail.xyz | 42 | À VÉRIFIER | mots-clés sensibles dans le "
           "domaine, domaine avec nombreux tirets, extension souvent à vérifier | -";
    QTest::newRow("host of an http URL")
        << "http://exemple.fr/a/b"
        << "domain | exemple.fr | 0 | RAS | aucun signalement local | -";
    QTest::newRow("scheme in capitals is kept and cut")
        << "HTTPS://Exemple.fr/x"
        << "domain | https: | 0 | RAS | aucun signalement local | -";
    // Rows on the colour limits: 75 is red, while the 70 in the pasted list test is yellow. Below,
    // 45 is yellow, while the 42 of secure-login-portail.xyz keeps the default colour.
    QTest::newRow("score 75 is red")
        << "verify.account.12345678901234@a-b-tempmail.com"
        << "email | verify.account.12345678901234@a-b-tempmail.com | 75 | RISQUE ÉLEVÉ | "
           "mots-clés sensibles dans l'adresse, domaine de mail temporaire possible, "
           "identifiant long avec chiffres, domaine avec nombreux tirets | red";
    QTest::newRow("score 45 is yellow")
        << "a@x-y-yopmail.com"
        << "email | a@x-y-yopmail.com | 45 | RISQUE MOYEN | domaine de mail temporaire "
           "possible, domaine avec nombreux tirets | yellow";
    // Five points more than the repetition alone gives site2.example (30); the difference comes
    // from the mobile prefix.
    QTest::newRow("phone of two digits only")
        << "06 06 06 06 06"
        << "phone | 06 06 06 06 06 | 35 | À VÉRIFIER | mobile : à vérifier si démarchage "
           "répété, séquence très répétitive | -";
    // U+1D7D9 is a digit that takes two UTF-16 units, neither of which is a digit by itself. It is
    // recognised only if the text is examined by code point.
    QTest::newRow("digit outside the Basic Multilingual Plane")
        << "exemple\U0001D7D9.fr"
        << "phone | exemple\U0001D7D9.fr | 30 | À VÉRIFIER | séquence très répétitive | -";
}

void TestMainWindowFraud::pasted_lines_are_routed()
{
    QFETCH(QString, line);
    QFETCH(QString, row);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    DialogCloser boxes;

    // Blank lines and spaces are put around the line. The result must still be one row with a
    // trimmed value.
    fraud_input->setPlainText(QStringLiteral("\n  ") + line + QStringLiteral("  \n\n"));
    // The analysis button stores nothing, so these scores come from the text of the line alone and
    // never from an earlier report.
    click(window, ANALYSE);
    QCOMPARE(fraud_rows(fraud_table), QStringList {row});
    QCOMPARE(boxes.seen(), QStringList());
}

// Lines full of quotes, SQL, wildcards, a NUL character and emoji, plus a very long one, must
// reach the database, the table and the reports box character for character.
void TestMainWindowFraud::hostile_lines_are_stored_and_shown_as_typed()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    auto *fraud_reports_box = widget<QTextEdit>(window, "fraud_reports_box");
    DialogCloser boxes;

    // The lines are in lower case and hold no digit, slash or @, so routing takes them as domains
    // and has nothing to rewrite. A new line that breaks this would no longer compare equal to
    // what was typed.
    const QStringList lines {QStringLiteral("x'); drop table fraud_reports; --"),
                             QStringLiteral("\"double\" 'simple' `accent grave` \\"),
                             QStringLiteral("%_% ; select * from fraud_reports"),
                             QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
                             QStringLiteral("😀 émoji 🛡️ ♦"),
                             QString(100000, u'x')};
    fraud_input->setPlainText(lines.join(u'\n'));
    click(window, REPORT);

    QCOMPARE(boxes.seen(),
             QStringList {"Signalements ajoutés|6 signalement(s) ajouté(s) à la base locale."});
    QStringList stored;
    for (const FraudReport &report : stored_reports())
        stored << report.entity_value;
    QStringList expected = lines;
    // stored_reports() gives the newest first, so the typed order is reversed to match.
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(stored, expected);

    QStringList shown;
    for (int row = 0; row < fraud_table->rowCount(); ++row)
        shown << fraud_table->item(row, 1)->text();
    // The table is ordered by score and not by input, so both lists are sorted and only their
    // content is compared.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    for (const QString &line : lines)
        QVERIFY(fraud_reports_box->toPlainText().contains(QStringLiteral(" — domain — ") + line
                                                          + QStringLiteral(" — signalé — ")));
}

namespace {

// Distinct domain names without digits, so that the analysis rates them as domains.
QStringList long_domain_list(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        // Writes i in base 26 over the four letters, from position 8 leftwards: 0 leaves "aaaa", 1
        // gives "aaab" and 27 gives "aabb". Four letters make 456976 names; a larger count would
        // run on into the hyphen at position 4.
        QString name = QStringLiteral("site-aaaa.example");
        for (int n = i, at = 8; n > 0; n /= 26, --at)
            name[at] = QChar(u'a' + n % 26);
        lines << name;
    }
    return lines;
}

// Whether the file permissions hold for this user (they do not for root).
bool permissions_enforced(const TempWorkdir &workdir)
{
    QFile probe(workdir.file(QStringLiteral("probe")));
    // If the probe cannot even be created the answer is false, and the caller skips its test.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.setPermissions(QFileDevice::ReadOwner);
    // Opening a read-only file for writing succeeds only for a user whom permissions do not bind.
    const bool enforced = !probe.open(QIODevice::ReadWrite);
    // Gives the write permission back, so the probe does not stay behind as a read-only file.
    probe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return enforced;
}

} // namespace

// Imports the largest list accepted and checks that the window stays coherent while it runs:
// progress is shown, input is locked, a second click is ignored, and everything is unlocked at the
// end.
void TestMainWindowFraud::a_long_list_is_imported_whole()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    auto *fraud_reports_box = widget<QTextEdit>(window, "fraud_reports_box");
    const RecordingAudio &audio = fixture.audio;
    DialogCloser boxes;
    QStringList progress;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&](const QString &message) { progress << message; });

    // The final line break adds an empty last line. The progress messages therefore speak of
    // 100001 lines although 100000 reports are stored, and that empty line does not push the list
    // over the limit of 100000.
    fraud_input->setPlainText(long_domain_list(100000).join(u'\n') + u'\n');
    click(window, REPORT);
    // Imported between events: the list and the buttons are locked meanwhile.
    QVERIFY(fraud_input->isReadOnly());
    QVERIFY(!button(window, IMPORT)->isEnabled());
    // The button is disabled, so this click must do nothing. A second import would show up below
    // as a second dialog or a second sound.
    click(window, IMPORT);
    // Waiting this way runs the event loop, which the import needs to move on from one slice to
    // the next.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 60000);

    QCOMPARE(boxes.seen(),
             QStringList {"Signalements ajoutés|100000 signalement(s) ajouté(s) à la "
                          "base locale."});
    QCOMPARE(audio.played, QStringList {"success"});
    // Progress is announced in steps of 5000 lines; the first and the last full step are checked.
    QVERIFY(progress.contains(QStringLiteral("Import des signalements : 5000 / 100001 lignes…")));
    QVERIFY(progress.contains(QStringLiteral("Import des signalements : 100000 / 100001 lignes…")));
    QVERIFY(!fraud_input->isReadOnly());
    QVERIFY(button(window, IMPORT)->isEnabled());
    QCOMPARE(stored_reports(-1).size(), 100000);
    QCOMPARE(fraud_table->rowCount(), 100000);
    // All the rows have the same score, and the first name pasted comes first.
    QCOMPARE(fraud_table->item(0, 1)->text(), QStringLiteral("site-aaaa.example"));
    QCOMPARE(fraud_table->item(0, 4)->text(), QStringLiteral("domaine déjà signalé (signalé)"));
    // The box is limited to 500 reports of two lines each: 1000 lines, hence 999 line breaks.
    QCOMPARE(fraud_reports_box->toPlainText().count(u'\n'), 2 * 500 - 1);
}

// Two ways for writes to fail partway: a trigger that refuses a given row inside the second slice,
// and a file that loses its write permission between two slices.
void TestMainWindowFraud::database_failure_during_a_long_import_data()
{
    QTest::addColumn<bool>("read_only_file");
    QTest::newRow("writes refused from the 7001st report") << false;
    QTest::newRow("file made read-only after the first slice") << true;
}

void TestMainWindowFraud::database_failure_during_a_long_import()
{
    QFETCH(bool, read_only_file);
    WindowFixture fixture;
    // A user not bound by file permissions could go on writing, so the failure would never happen;
    // this row is skipped for them.
    if (read_only_file && !permissions_enforced(fixture.workdir))
        QSKIP("file permissions are not enforced for this user");
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    const RecordingAudio &audio = fixture.audio;
    DialogCloser boxes;
    QFile file(DB_PATH);
    // Kept before anything changes, so that the exact permissions can be put back.
    const QFileDevice::Permissions writable = file.permissions();
    if (read_only_file) {
        // The first status message comes once the first slice of 5000 is stored. Changing the file
        // at that moment makes the next slice fail.
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&] { file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup); });
    } else {
        // 7000 falls inside the second slice (5001 to 10000), which shows what happens to a slice
        // that fails in the middle.
        refuse_reports_from(7000);
    }

    fraud_input->setPlainText(long_domain_list(12000).join(u'\n'));
    click(window, REPORT);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 60000);
    // Restored before the stored reports are read back and before the fixture removes its files.
    file.setPermissions(writable);

    QCOMPARE(boxes.seen(),
             QStringList {"Import signalements|attempt to write a readonly database"});
    QCOMPARE(audio.played, QStringList());
    // What was stored before the failure stays. The file case stops at the slice boundary, 5000.
    // The trigger case keeps 7000, so the 2000 reports of the unfinished slice are not undone.
    QCOMPARE(stored_reports(-1).size(), read_only_file ? 5000 : 7000);
    // A failure has to unlock the list and the buttons just as a success does, or the user could
    // not try again.
    QVERIFY(!fraud_input->isReadOnly());
    QVERIFY(button(window, REPORT)->isEnabled());
}

void TestMainWindowFraud::too_large_a_list_is_refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The thousands are separated by a narrow no-break space, U+202F; an ordinary space would not
    // match.
    const QString too_long = QStringLiteral(
        "La liste collée est trop longue : 5\u202F000\u202F000 caractères au plus.");
    // 16 characters repeated 655360 times make 10485760. The text is over the line limit too, yet
    // the length message is expected: the length is judged first.
    QTest::newRow("10 MB") << QStringLiteral("arnaque.example\n").repeated(655360) << too_long;
    QTest::newRow("one character too many") << QString(5000001, u'a') << too_long;
    QStringList lines;
    // The loop includes 100000, which makes 100001 lines, one too many. At 11 characters or fewer
    // per line, the text stays well under the length limit, so the line limit is what refuses it.
    for (int i = 0; i <= 100000; ++i)
        lines << QStringLiteral("s%1.fr").arg(i);
    QTest::newRow("100001 lines")
        << lines.join(u'\n')
        << QStringLiteral("La liste collée compte trop de lignes : 100\u202F000 lignes au plus.");
}

void TestMainWindowFraud::too_large_a_list_is_refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    const RecordingAudio &audio = fixture.audio;
    DialogCloser boxes;

    fraud_input->setPlainText(text);
    // Reporting and analysing apply the same limits and differ in the title of their dialog, so
    // each refused click adds one entry.
    click(window, REPORT);
    click(window, ANALYSE);
    QCOMPARE(boxes.seen(),
             (QStringList {QStringLiteral("Import signalements|") + message,
                           QStringLiteral("Analyse fraude|") + message}));
    // The list is refused as a whole, without storing its beginning.
    QCOMPARE(stored_reports().size(), 0);
    QCOMPARE(audio.played, QStringList());
}

// A short list that fails at its third line: the two reports before it stay, no success sound is
// played, and the window can still be used.
void TestMainWindowFraud::database_failure_during_import()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    const RecordingAudio &audio = fixture.audio;
    DialogCloser boxes;
    {
        // The inner block closes this connection before the window starts writing to the same
        // file.
        DatabaseManager db(DB_PATH);
        FraudDetector(db).add_report(QStringLiteral("email"), QStringLiteral("ancien@x.fr"));
    }
    // With one report already stored, two of the three lines fit and the third is refused.
    refuse_reports_from(3);

    fraud_input->setPlainText(
        QStringLiteral("premier.example\nsecond.example\ntroisieme.example\n"));
    click(window, REPORT);

    QCOMPARE(boxes.seen(),
             QStringList {"Import signalements|attempt to write a readonly database"});
    QStringList stored;
    for (const FraudReport &report : stored_reports())
        stored << report.entity_value;
    // Sorted because the check is about which reports survived and not about when they were added.
    std::sort(stored.begin(), stored.end());
    QCOMPARE(stored, (QStringList {"ancien@x.fr", "premier.example", "second.example"}));
    QCOMPARE(audio.played, QStringList());

    // The window goes on: the analysis still reads the base.
    click(window, ANALYSE);
    QCOMPARE(boxes.seen().size(), 1);
    // Three rows for the three pasted lines. The old e-mail report is not among them: being in the
    // base does not put a value in the table.
    QCOMPARE(fraud_table->rowCount(), 3);
    // The reported domains come above troisieme.example, whose report was refused.
    QCOMPARE(fraud_table->item(0, 4)->text(), QStringLiteral("domaine déjà signalé (signalé)"));
}

// An analysis that cannot read the reports must show the error and leave the previous result on
// screen, not a cleared or half-filled table.
void TestMainWindowFraud::database_failure_during_analysis()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_input = widget<QTextEdit>(window, "fraud_input");
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    DialogCloser boxes;
    // This first analysis works and leaves one row, which is the witness for the failing one
    // below.
    fraud_input->setPlainText(QStringLiteral("a.example"));
    click(window, ANALYSE);
    QCOMPARE(fraud_table->rowCount(), 1);

    // Removes the table behind the window's back, so its next read fails with the SQLite message
    // expected in the dialog.
    raw_sqlite::execute(DB_PATH, QStringLiteral("DROP TABLE fraud_reports"));
    fraud_input->setPlainText(QStringLiteral("b.example\nc.example"));
    click(window, ANALYSE);
    QCOMPARE(boxes.seen(), QStringList {"Analyse fraude|no such table: fraud_reports"});
    QCOMPARE(fraud_table->rowCount(), 1);
    // Still the row of the first analysis: neither b.example nor c.example replaced it.
    QCOMPARE(fraud_table->item(0, 1)->text(), QStringLiteral("a.example"));
}

// Without a search, the letters must still be complete: bracketed placeholders stand where data is
// unknown, and the RGPD letter leaves out the paragraph about the search used.
void TestMainWindowFraud::letters_before_any_search()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *rgpd_name = widget<QLineEdit>(window, "rgpd_name");
    auto *rgpd_out = widget<QTextEdit>(window, "rgpd_out");
    auto *b_out = widget<QTextEdit>(window, "b_out");
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // An emptied name is replaced by the configured first name in the signature, as the expected
    // text shows.
    rgpd_name->clear();
    click(window, QStringLiteral("📝 Générer demande RGPD"));
    QCOMPARE(rgpd_out->toPlainText(),
             QStringLiteral("Bonjour,\n\nJe vous contacte au sujet de la page suivante :\n\n"
                            "[URL concernée]\n\n"
                            "Cette page fait apparaître des données personnelles me concernant :\n"
                            "[Données personnelles concernées]\n\n"
                            "Conformément au RGPD, je vous demande de supprimer ces informations "
                            "ou de les désindexer lorsque leur conservation n'est pas justifiée."
                            "\n\nMerci de me confirmer la prise en compte de cette demande.\n\n"
                            "Demande effectuée le : ")
                 + today + QStringLiteral("\n\nCordialement,\n\n") + DEFAULT_USER_FIRSTNAME
                 + QStringLiteral("\n\n---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n'
                 + BRAND_SITE + u'\n');

    click(window, QStringLiteral("📝 Générer rapport Bloctel"));
    const QString report = b_out->toPlainText();
    QVERIFY(report.contains(
        QStringLiteral("Numéro personnel concerné :\n[Votre numéro concerné]\n\n")));
    QVERIFY(report.contains(QStringLiteral(
        "Pages / sources publiques trouvées par Ombrelis Pro :\n"
        "[URLs listées dans Ombrelis Pro]\n\nObservations :\nRapport préparé avec Ombrelis "
        "Pro.\n\n")));
    // The list of pages has its own placeholder, checked just above; this other wording must not
    // appear.
    QVERIFY(!report.contains(QStringLiteral("[URLs trouvées]")));
}

// Runs one search and then follows its results into each place that uses them: the personal data
// field, the fraud table, the RGPD letter and the Bloctel report.
void TestMainWindowFraud::letters_and_analysis_after_a_search()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *fraud_table = widget<QTableWidget>(window, "fraud_table");
    auto *fraud_reports_box = widget<QTextEdit>(window, "fraud_reports_box");
    auto *rgpd_name = widget<QLineEdit>(window, "rgpd_name");
    auto *rgpd_url = widget<QLineEdit>(window, "rgpd_url");
    auto *rgpd_out = widget<QTextEdit>(window, "rgpd_out");
    auto *rgpd_data = widget<QTextEdit>(window, "rgpd_data");
    auto *b_out = widget<QTextEdit>(window, "b_out");
    auto *b_notes = widget<QTextEdit>(window, "b_notes");
    auto *b_phone = widget<QLineEdit>(window, "b_phone");
    auto *b_caller = widget<QLineEdit>(window, "b_caller");
    auto *query = widget<QLineEdit>(window, "query");
    DialogCloser boxes;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // The outer spaces must be trimmed, since the letter quotes the term as it was kept. The term
    // mixes an e-mail and a number so that both are recognised in it.
    query->setText(QStringLiteral("  jean.dupont@exemple.fr 06 12 34 56 78 "));
    QTest::keyClick(query, Qt::Key_Return);
    const QString term = QStringLiteral("jean.dupont@exemple.fr 06 12 34 56 78");
    QCOMPARE(window.last_query(), term);
    // The term is no phone number alone: the number concerned stays empty.
    QCOMPARE(b_phone->text(), QString());
    QCOMPARE(rgpd_data->toPlainText(),
             QStringLiteral("- Numéro de téléphone : 06 12 34 56 78\n"
                            "- Adresse email : jean.dupont@exemple.fr"));

    // The end of the scan ends its chain with the fraud analysis of the search's domains:
    // the engines it asked are none of them.
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 20000);
    const QStringList domains = window.fraud_tab().domains_of_search();
    for (const QString &domain : domains)
        QVERIFY2(!SearchEngines::is_search_engine_domain(domain), qPrintable(domain));
    // Compares the list with a sorted copy freed of duplicates: being equal means the window
    // already returns it in order, each domain once.
    QStringList sorted = domains;
    sorted.removeDuplicates();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(domains, sorted);
    QStringList rated;
    for (int row = 0; row < fraud_table->rowCount(); ++row) {
        // Nothing was pasted, so the rows come from the search, and all of them must be domains.
        QCOMPARE(fraud_table->item(row, 0)->text(), QStringLiteral("domain"));
        rated << fraud_table->item(row, 1)->text();
    }
    // The table follows the scores, so its values are sorted before being compared with the
    // domains.
    std::sort(rated.begin(), rated.end());
    QCOMPARE(rated, domains);
    QCOMPARE(fraud_reports_box->toPlainText(),
             QStringLiteral("Aucun signalement local pour l'instant."));

    // The & and <b> must reach the letter as typed, which shows that the URL is handled as plain
    // text and not as markup.
    rgpd_url->setText(QStringLiteral("https://annuaire.example/fiche?id=7&x=<b>"));
    // The spaces are there to be trimmed: the signature expected below is "Jean".
    rgpd_name->setText(QStringLiteral(" Jean "));
    click(window, QStringLiteral("📝 Générer demande RGPD"));
    QCOMPARE(
        rgpd_out->toPlainText(),
        QStringLiteral("Bonjour,\n\nJe vous contacte au sujet de la page suivante :\n\n"
                       "https://annuaire.example/fiche?id=7&x=<b>\n\n"
                       "Recherche utilisée dans Ombrelis Pro :\n")
            + term
            + QStringLiteral("\n\nCette page fait apparaître des données personnelles me "
                             "concernant :\n"
                             "- Numéro de téléphone : 06 12 34 56 78\n"
                             "- Adresse email : jean.dupont@exemple.fr\n\n"
                             "Conformément au RGPD, je vous demande de supprimer ces informations "
                             "ou de les désindexer lorsque leur conservation n'est pas justifiée."
                             "\n\nMerci de me confirmer la prise en compte de cette demande.\n\n"
                             "Demande effectuée le : ")
            + today + QStringLiteral("\n\nCordialement,\n\nJean\n\n---\n") + BRAND_NAME + u'\n'
            + BRAND_SLOGAN + u'\n' + BRAND_SITE + u'\n');

    // Left empty on purpose, so that a placeholder appears next to the fields that are filled in.
    b_phone->clear();
    b_caller->setText(QStringLiteral("09 70 00 00 00"));
    b_notes->setPlainText(QStringLiteral("Appels répétés."));
    click(window, QStringLiteral("📝 Générer rapport Bloctel"));
    QStringList url_lines;
    const QStringList urls = window.urls();
    // The report lists 50 pages at most. More than 50 are needed to see that cut, and the check
    // also keeps at(i) within the list in the loop below.
    QVERIFY(urls.size() > 50);
    for (int i = 0; i < 50; ++i)
        url_lines << QStringLiteral("- ") + urls.at(i);
    // Compared whole, so the order of the sections and the blank lines between them count too. The
    // notes typed above take the place of the default observation seen in the report made before
    // any search.
    QCOMPARE(b_out->toPlainText(),
             QStringLiteral("Rapport préparatoire Bloctel\n\nPrénom : ") + DEFAULT_USER_FIRSTNAME
                 + QStringLiteral("\nAdresse email : ") + DEFAULT_USER_EMAIL
                 + QStringLiteral("\n\nNuméro personnel concerné :\n[Votre numéro concerné]"
                                  "\n\nNuméro appelant signalé :\n09 70 00 00 00\n\n"
                                  "Société indiquée :\n[Société si connue]\n\n"
                                  "Date / heure de l'appel :\n[Date si connue]\n\n"
                                  "Pages / sources publiques trouvées par Ombrelis Pro :\n")
                 + url_lines.join(u'\n')
                 + QStringLiteral("\n\nObservations :\nAppels répétés.\n\nDate : ") + today
                 + QStringLiteral("\n\nLiens utiles :\n- Bloctel : ") + BLOCTEL_HOME_URL
                 + QStringLiteral("\n- Créer un signalement : ") + BLOCTEL_SIGNAL_URL
                 + QStringLiteral("\n- Mes signalements : ") + BLOCTEL_MY_REPORTS_URL
                 + QStringLiteral("\n- 33700 : ") + SIGNAL_SPAM_33700_URL
                 + QStringLiteral("\n\n---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n'
                 + BRAND_SITE + u'\n');
    // Neither the search nor the two letters may open a dialog.
    QCOMPARE(boxes.seen(), QStringList());
}

void TestMainWindowFraud::bloctel_buttons_open_the_service_pages()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // Registered for both web schemes so that the pages the window opens are recorded here instead
    // of starting a browser. It has to exist before the first click.
    DesktopOpener browser({QStringLiteral("https"), QStringLiteral("http")});

    click(window, QStringLiteral("🌐 Ouvrir Bloctel"));
    click(window, QStringLiteral("🚨 Signalement"));
    QStringList opened;
    // as_const keeps the loop from detaching, and so copying, the shared Qt list.
    for (const QUrl &url : std::as_const(browser.opened))
        opened << url.toString();
    // The order matters: the home page from the first button, then the report page from the
    // second.
    QCOMPARE(opened, (QStringList {BLOCTEL_HOME_URL, BLOCTEL_SIGNAL_URL}));
}

// Creates the application object the widgets need, then runs the slots in the order they are
// declared.
QTEST_MAIN(TestMainWindowFraud)
#include "test_main_window_fraud.moc"
