/*
 * Drives the main window as a user would, with keys and clicks on widgets found by name, then
 * compares the tables, status bar, sound calls and SQLite file with what is expected. Tests that
 * need a window build a WindowFixture of their own, so that one test's searches do not count in
 * another. After a search they check writes_stored() before reading the database, which they query
 * directly and not through the window. The geometry rules are also tested alone, on screen sizes
 * passed in as plain rectangles.
 */
#include "config.h"
#include "support/painted_colours.h"
#include "support/raw_sqlite.h"
#include "support/window_fixture.h"
#include "theme/window_geometry.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// Reads the database file itself, so a test sees what was stored and not what the window holds in
// memory. Values come back as strings, which is why counts are compared with "0" or "350".
QStringList query_column(const QString &sql)
{
    return raw_sqlite::column(DB_PATH, sql);
}

// setText() replaces what the field held. keyClick() delivers the key before it returns, so
// whatever Return triggers directly has already run when the caller goes on.
void type_and_enter(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// Slots ending in _data are not tests themselves: QtTest calls each one to fill the rows for the
// slot of the same name, which then runs once per row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame();
    void adaptive_geometry_data();
    void adaptive_geometry();
    void window_fits_the_screen_data();
    void window_fits_the_screen();
    void sound_boxes_stay_in_step();
    void blank_search_records_nothing();
    void search_fills_table_and_database();
    void a_second_enter_queued_during_a_search_starts_no_second_search();
    void search_stores_hostile_terms_as_typed();
    void overlong_input_is_refused_whole_data();
    void overlong_input_is_refused_whole();
    void search_of_a_term_at_the_field_limit_keeps_it_whole();
};

void TestMainWindow::frame()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *tabs = widget<QTabWidget>(window, "tabs");

    QCOMPARE(window.windowTitle(),
             QStringLiteral("Ombrelis Pro %1 — Halcyr♦Créations").arg(VERSION));
    // The order counts as much as the wording: the titles are compared as a whole list, so a tab
    // that moves fails too.
    const QStringList expected = {QStringLiteral("🔎 Recherche"),
                                  QStringLiteral("📟 Console scan"),
                                  QStringLiteral("📨 Infos collectées"),
                                  QStringLiteral("📊 Tableau de bord"),
                                  QStringLiteral("🎯 Preuves"),
                                  QStringLiteral("🧠 Halcyr Core"),
                                  QStringLiteral("🏢 Fiches domaines"),
                                  QStringLiteral("🧭 Assistant action"),
                                  QStringLiteral("🤖 CORE AI"),
                                  QStringLiteral("🕸 CORE Graph"),
                                  QStringLiteral("🧬 Memory 2.0"),
                                  QStringLiteral("🛡 Fraude"),
                                  QStringLiteral("🧹 Suppression RGPD"),
                                  QStringLiteral("☎ Bloctel"),
                                  QStringLiteral("📋 Suivi")};
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
    QCOMPARE(titles, expected);
    // Scroll buttons let the tab bar be narrower than its fifteen titles together; without them
    // the titles would widen the window's minimum size.
    QVERIFY(tabs->usesScrollButtons());

    // A label that is not found gives "<missing>", so the comparison fails with a readable message
    // instead of following a null pointer.
    auto label = [&](const char *name) {
        auto *found = window.findChild<QLabel *>(QString::fromLatin1(name));
        return found ? found->text() : QStringLiteral("<missing>");
    };
    QCOMPARE(label("MainTitle"), APP_NAME);
    QCOMPARE(
        label("MainSub"),
        QStringLiteral("Recherche intelligente de traces publiques • Version %1").arg(VERSION));
    QCOMPARE(label("HalcyrMark"), BRAND_NAME);
    QCOMPARE(label("HalcyrSlogan"), BRAND_SLOGAN + QStringLiteral("\n") + BRAND_SITE);
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Prêt — Ombrelis Pro RC4 corrigé depuis installateur"));
    QVERIFY(window.styleSheet().contains(QStringLiteral("QLabel#MainTitle")));

    // The file and its searches table must exist as soon as the window does, before a first
    // search.
    QVERIFY(QFileInfo::exists(DB_PATH));
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM searches")), QStringList {"0"});
}

void TestMainWindow::adaptive_geometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("maximized");

    // The large screens' frames come to 92% of the width and 88% of the height, rounded down and
    // centred: 1920 x 0.92 gives 1766, 1040 x 0.88 gives 915, and (1920 - 1766) / 2 leaves 77 on
    // the left.
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QRect(77, 62, 1766, 915) << false;
    // On a small screen the frame keeps 20 pixels free on the left and right and 30 above and
    // below: 1024 - 40 = 984 and 768 - 60 = 708.
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(20, 30, 984, 708) << true;
    // Width and height are settled separately: the width is 92% of 1366, or 1256, while the height
    // is 728 - 60 = 668.
    QTest::newRow("1366x728") << QRect(0, 0, 1366, 728) << QRect(55, 30, 1256, 668) << true;
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QRect(20, 30, 760, 540) << true;
    // The frame is centred within the given screen, so that screen's own origin has to be added:
    // 1920 + 102 across and 24 + 85 down.
    QTest::newRow("offset second screen")
        << QRect(1920, 24, 2560, 1416) << QRect(1920 + 102, 24 + 85, 2355, 1246) << false;
    // One pixel more than 1366x768 each way. The rows at or below that width and height are
    // expected maximized, this one is not, which pins the limit.
    QTest::newRow("exactly 1367x769")
        << QRect(0, 0, 1367, 769) << QRect(55, 30, 1257, 709) << false;
}

void TestMainWindow::adaptive_geometry()
{
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QFETCH(bool, maximized);
    // Takes the screen as an argument and needs no window, so sizes the test machine does not have
    // can be tried.
    const WindowGeometry geometry = adaptive_window_geometry(available);
    QCOMPARE(geometry.frame, frame);
    QCOMPARE(geometry.maximized, maximized);
}

void TestMainWindow::window_fits_the_screen_data()
{
    QTest::addColumn<QRect>("available");
    // Screens with a 40-pixel task bar.
    QTest::newRow("1366x768") << QRect(0, 0, 1366, 728);
    QTest::newRow("1600x900") << QRect(0, 0, 1600, 860);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040);
}

void TestMainWindow::window_fits_the_screen()
{
    QFETCH(QRect, available);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    const QSize frame = adaptive_window_geometry(available).frame.size();
    // minimumSizeHint() is what the layout needs and minimumSize() what was set explicitly.
    // expandedTo() keeps the larger of the two in each direction, so either one growing too big is
    // caught. The tightest row allows 1256x668.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(least.width() <= frame.width() && least.height() <= frame.height(),
             qPrintable(QStringLiteral("minimum %1x%2, frame %3x%4")
                            .arg(least.width())
                            .arg(least.height())
                            .arg(frame.width())
                            .arg(frame.height())));
    // Every tab's page scrolls inside its tab instead of growing the window.
    auto *tabs = widget<QTabWidget>(window, "tabs");
    // The cast gives null for a page that is not a scroll area, and the message then names the
    // tab.
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY2(qobject_cast<QScrollArea *>(tabs->widget(i)), qPrintable(tabs->tabText(i)));
}

void TestMainWindow::sound_boxes_stay_in_step()
{
    WindowFixture fixture(OfflineHttpClient::make(), true);
    const RecordingAudio &audio = fixture.audio;
    auto *sound = widget<QCheckBox>(fixture.window, "sound");
    auto *global_sound = widget<QCheckBox>(fixture.window, "global_sound");
    QVERIFY(sound->isChecked());
    QVERIFY(global_sound->isChecked());

    // Only one box is clicked; the other has to follow. The audio must hear of it once per click,
    // so bringing the second box into line must not cause a second call.
    sound->click();
    QVERIFY(!global_sound->isChecked());
    QCOMPARE(audio.enabled_calls, QList<bool> {false});
    QVERIFY(!audio.enabled);

    global_sound->click();
    QVERIFY(sound->isChecked());
    QCOMPARE(audio.enabled_calls, (QList<bool> {false, true}));
    QVERIFY(audio.enabled);

    // Switching off from the other box as well: the first click covered off from sound, the second
    // on from global_sound.
    global_sound->click();
    QVERIFY(!sound->isChecked());
    QCOMPARE(audio.enabled_calls, (QList<bool> {false, true, false}));
}

void TestMainWindow::blank_search_records_nothing()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // Puts an earlier query on show first, so the checks below do not merely describe a window
    // that was never used.
    window.search_tab().show_results(QStringLiteral("earlier"), {});
    // Spaces and a tab count as blank: nothing is left once they are trimmed.
    type_and_enter(widget<QLineEdit>(window, "query"), QStringLiteral("   \t "));
    QCOMPARE(window.last_query(), QString());
    // The search tab, at index 0, must stay in front.
    QCOMPARE(widget<QTabWidget>(window, "tabs")->currentIndex(), 0);
    QCOMPARE(widget<QTableWidget>(window, "table")->rowCount(), 0);
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM searches")), QStringList {"0"});
}

void TestMainWindow::search_fills_table_and_database()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *query = widget<QLineEdit>(window, "query");
    auto *table = widget<QTableWidget>(window, "table");

    // The blanks around the number must be dropped, while those inside it stay, as the next check
    // shows.
    type_and_enter(query, QStringLiteral("  +33 6 12 34 56 78 "));

    QCOMPARE(window.last_query(), QStringLiteral("+33 6 12 34 56 78"));
    QCOMPARE(table->rowCount(), 350);
    // The table, the results and the URLs are three views of one search, so they must agree in
    // number and, as the first URL shows, in order.
    QCOMPARE(window.current_results().size(), 350);
    QCOMPARE(window.urls().size(), 350);
    QCOMPARE(window.urls().first(), window.current_results().first().url);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("100"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Web exact — Google"));
    QCOMPARE(table->item(0, 4)->text(), window.current_results().first().flags);
    QVERIFY(!(table->item(0, 3)->flags() & Qt::ItemIsEditable));
    // These are the colours set on the items; whether they also reach the screen is checked
    // further down, on the painted image.
    QCOMPARE(table->item(0, 3)->foreground().color(), QColor(Qt::cyan));
    QCOMPARE(table->item(0, 1)->foreground().color(), QColor(Qt::white));
    QCOMPARE(table->item(0, 5)->background().color(), QColor(Qt::darkBlue));
    // As the user sees them, despite the theme's single item colours.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage painted = table->viewport()->grab().toImage();
    // Real letters have few pixels of pure cyan, as their edges blend into the background, hence
    // the low bar of 10.
    QVERIFY(painted_colours::count(painted, table->visualItemRect(table->item(0, 3)), Qt::cyan)
            > 10);
    const QRect snippet = table->visualItemRect(table->item(0, 5));
    QVERIFY(painted_colours::close_to(painted.pixelColor(snippet.topLeft() + QPoint(1, 1)),
                                      Qt::darkBlue));

    // The table being filled does not prove that the rows are in the file, so this check comes
    // before the queries.
    QVERIFY(writes_stored(window));
    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")),
             QStringList {QStringLiteral("+33 6 12 34 56 78")});
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")), QStringList {"350"});
    // The lowest id is the first row inserted, so it should be the first result shown.
    QCOMPARE(query_column(QStringLiteral("SELECT url FROM results ORDER BY id LIMIT 1")),
             QStringList {window.current_results().first().url});

    // The same search again, once the first scan is over, records a second search but no
    // new result row.
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 120000);
    type_and_enter(query, QStringLiteral("+33 6 12 34 56 78"));
    QVERIFY(writes_stored(window));
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM searches")), QStringList {"2"});
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")), QStringList {"350"});
    // A single search_id of 1 shows that the repeated search neither added result rows nor took
    // over those of the first.
    QCOMPARE(query_column(QStringLiteral("SELECT DISTINCT search_id FROM results")),
             QStringList {"1"});
}

void TestMainWindow::a_second_enter_queued_during_a_search_starts_no_second_search()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *query = widget<QLineEdit>(window, "query");
    query->setText(QStringLiteral("Jean Dupont"));

    // Both presses are queued before the first is handled: the search processes pending
    // events to paint the console, which delivers the second while the first runs.
    for (int press = 0; press < 2; ++press) {
        // postEvent() takes ownership of the event and deletes it after delivery, so it must be on
        // the heap and must not be deleted here.
        QCoreApplication::postEvent(
            query, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
    // Delivers the queued key presses for this field at once, without starting an event loop.
    QCoreApplication::sendPostedEvents(query, QEvent::KeyPress);

    QVERIFY(writes_stored(window));
    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")),
             QStringList {QStringLiteral("Jean Dupont")});
    // Twice the number shown would mean that the second press had stored results as well.
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")),
             QStringList {QString::number(window.current_results().size())});
    // Lets the scan finish before the fixture and its window are destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 120000);
}

void TestMainWindow::search_stores_hostile_terms_as_typed()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // The quote, bracket and comment marks would break out of an SQL string if the term were
    // pasted into the statement. The opening part is 34 UTF-16 units, the emoji counting as two,
    // so with 9960 letters the term has 9994 and stays within the field's 10000.
    const QString hostile = QStringLiteral("x'); DROP TABLE searches; -- \"😀\" ")
        + QString(10000 - 40, QLatin1Char('a'));
    auto *table = widget<QTableWidget>(window, "table");
    type_and_enter(widget<QLineEdit>(window, "query"), hostile);
    QVERIFY(writes_stored(window));
    // That this query works at all shows that the table was not dropped; the value must match to
    // the last character.
    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")),
             QStringList {hostile.trimmed()});
    QCOMPARE(table->rowCount(), 110);
    // The snippet column carries the term whole, not shortened.
    QVERIFY(table->item(0, 5)->text().contains(hostile.trimmed()));
}

void TestMainWindow::overlong_input_is_refused_whole_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("inserted");
    const QString full(QUERY_MAX_LENGTH, QLatin1Char('a'));
    // A short text with a paste that is too long on its own.
    QTest::newRow("paste past the limit") << QStringLiteral("abc") << QString(40000, u'é');
    // 100 below the limit plus 101 pasted is one character too many, the smallest excess possible.
    QTest::newRow("paste one past the limit")
        << QString(QUERY_MAX_LENGTH - 100, u'b') << QString(101, u'c');
    QTest::newRow("key into a full field") << full << QStringLiteral("z");
}

void TestMainWindow::overlong_input_is_refused_whole()
{
    QFETCH(QString, before);
    QFETCH(QString, inserted);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *query = widget<QLineEdit>(window, "query");
    query->setText(before);
    // Puts the cursor at the end with nothing selected, so the insertion adds to the text instead
    // of replacing part of it.
    query->end(false);
    // A single character is typed as a key and longer text goes in through insert(), so both ways
    // into the field are covered.
    if (inserted.size() == 1)
        QTest::keyClick(query, inserted.at(0).toLatin1());
    else
        query->insert(inserted);
    // Retried while events are processed, as the message need not be there at once. The expected
    // text writes the limit out as 10000 and does not build it from QUERY_MAX_LENGTH.
    QTRY_COMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("⚠ Texte refusé : le champ de recherche accepte au plus 10000"
                                " caractères."));
    // Refused whole means that nothing of the insertion is kept, unlike a QLineEdit's maximum
    // length, which cuts the text to fit.
    QCOMPARE(query->text(), before);

    // What fits is still taken as typed, and the field keeps working.
    query->setText(QStringLiteral("abc"));
    query->end(false);
    query->insert(QStringLiteral("def"));
    QCOMPARE(query->text(), QStringLiteral("abcdef"));
}

void TestMainWindow::search_of_a_term_at_the_field_limit_keeps_it_whole()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *query = widget<QLineEdit>(window, "query");
    auto *table = widget<QTableWidget>(window, "table");
    QString term;
    // Numbered pieces make each stretch of the term different, so a part lost or repeated on the
    // way would show in the comparisons.
    for (int n = 0; term.size() < QUERY_MAX_LENGTH; ++n)
        term += QStringLiteral("Élodie%1 Dupont 06 12 ").arg(n);
    // Cut to one below the limit and closed with "z". The pieces contain blanks, and a term that
    // ended in one would be trimmed by the search and no longer match.
    term = term.left(QUERY_MAX_LENGTH - 1) + QLatin1Char('z');
    query->setText(term);
    // Exactly at the limit is still accepted, without a character lost.
    QCOMPARE(query->text().size(), QUERY_MAX_LENGTH);
    QTest::keyClick(query, Qt::Key_Return);

    QVERIFY(writes_stored(window));
    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")), QStringList {term});
    QVERIFY(table->rowCount() > 0);
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")),
             QStringList {QString::number(table->rowCount())});
    QVERIFY(table->item(0, 5)->text().contains(term));
    QByteArray url = window.urls().first().toUtf8();
    // In the URL a blank may be written as "+", so pluses become blanks before the percent codes
    // are decoded. Done the other way round, a real plus sign decoded from %2B would turn into a
    // blank as well.
    QVERIFY(QUrl::fromPercentEncoding(url.replace('+', ' ')).contains(term));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
