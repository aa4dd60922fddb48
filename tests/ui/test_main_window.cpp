#include "audio/audio_manager.h"
#include "config.h"
#include "support/offline_http_client.h"
#include "support/sqlite_query.h"
#include "support/temp_workdir.h"
#include "ui/main_window.h"
#include "ui/window_geometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

class CountingAudio : public AudioManager
{
public:
    QList<bool> enabled_calls;
    void set_enabled(bool enabled) override
    {
        enabled_calls.append(enabled);
        AudioManager::set_enabled(enabled);
    }
};

QStringList query_column(const QString &sql)
{
    return query_column(DB_PATH, sql);
}

void type_and_enter(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame();
    void adaptive_geometry_data();
    void adaptive_geometry();
    void sound_boxes_stay_in_step();
    void blank_search_records_nothing();
    void search_fills_table_and_database();
    void search_stores_hostile_terms_as_typed();
    void overlong_input_is_refused_whole_data();
    void overlong_input_is_refused_whole();
    void search_of_a_term_at_the_field_limit_keeps_it_whole();
};

void TestMainWindow::frame()
{
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());

    QCOMPARE(window.windowTitle(),
             QStringLiteral("Ombrelis Pro %1 — Halcyr♦Créations").arg(VERSION));
    const QStringList expected = {QStringLiteral("🔎 Recherche"),
                                  QStringLiteral("📟 Console scan"),
                                  QStringLiteral("📨 Infos collectées"),
                                  QStringLiteral("📊 Tableau de bord"),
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
    for (int i = 0; i < window.tabs->count(); ++i)
        titles.append(window.tabs->tabText(i));
    QCOMPARE(titles, expected);
    QVERIFY(window.tabs->usesScrollButtons());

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

    QVERIFY(QFileInfo::exists(DB_PATH));
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM searches")), QStringList {"0"});
}

void TestMainWindow::adaptive_geometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("maximized");

    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QRect(77, 62, 1766, 915) << false;
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(20, 30, 984, 708) << true;
    QTest::newRow("1366x728") << QRect(0, 0, 1366, 728) << QRect(55, 30, 1256, 668) << true;
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QRect(20, 30, 760, 540) << true;
    QTest::newRow("offset second screen")
        << QRect(1920, 24, 2560, 1416) << QRect(1920 + 102, 24 + 85, 2355, 1246) << false;
    QTest::newRow("exactly 1367x769")
        << QRect(0, 0, 1367, 769) << QRect(55, 30, 1257, 709) << false;
}

void TestMainWindow::adaptive_geometry()
{
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QFETCH(bool, maximized);
    const WindowGeometry geometry = adaptive_window_geometry(available);
    QCOMPARE(geometry.frame, frame);
    QCOMPARE(geometry.maximized, maximized);
}

void TestMainWindow::sound_boxes_stay_in_step()
{
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    QVERIFY(window.sound->isChecked());
    QVERIFY(window.global_sound->isChecked());

    window.sound->click();
    QVERIFY(!window.global_sound->isChecked());
    QCOMPARE(audio.enabled_calls, QList<bool> {false});
    QVERIFY(!audio.enabled);

    window.global_sound->click();
    QVERIFY(window.sound->isChecked());
    QCOMPARE(audio.enabled_calls, (QList<bool> {false, true}));
    QVERIFY(audio.enabled);

    window.global_sound->click();
    QVERIFY(!window.sound->isChecked());
    QCOMPARE(audio.enabled_calls, (QList<bool> {false, true, false}));
}

void TestMainWindow::blank_search_records_nothing()
{
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    window.last_query = QStringLiteral("earlier");
    type_and_enter(window.query, QStringLiteral("   \t "));
    QCOMPARE(window.last_query, QString());
    QCOMPARE(window.tabs->currentIndex(), 0);
    QCOMPARE(window.table->rowCount(), 0);
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM searches")), QStringList {"0"});
}

void TestMainWindow::search_fills_table_and_database()
{
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());

    type_and_enter(window.query, QStringLiteral("  +33 6 12 34 56 78 "));

    QCOMPARE(window.last_query, QStringLiteral("+33 6 12 34 56 78"));
    QCOMPARE(window.table->rowCount(), 350);
    QCOMPARE(window.current_results.size(), 350);
    QCOMPARE(window.urls().size(), 350);
    QCOMPARE(window.urls().first(), window.current_results.first().url);
    QCOMPARE(window.table->item(0, 0)->text(), QStringLiteral("100"));
    QCOMPARE(window.table->item(0, 2)->text(), QStringLiteral("Web exact — Google"));
    QCOMPARE(window.table->item(0, 4)->text(), window.current_results.first().flags);
    QVERIFY(!(window.table->item(0, 3)->flags() & Qt::ItemIsEditable));
    QCOMPARE(window.table->item(0, 3)->foreground().color(), QColor(Qt::cyan));
    QCOMPARE(window.table->item(0, 1)->foreground().color(), QColor(Qt::white));
    QCOMPARE(window.table->item(0, 5)->background().color(), QColor(Qt::darkBlue));

    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")),
             QStringList {QStringLiteral("+33 6 12 34 56 78")});
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")), QStringList {"350"});
    QCOMPARE(query_column(QStringLiteral("SELECT url FROM results ORDER BY id LIMIT 1")),
             QStringList {window.current_results.first().url});

    // The same search again records a second search but no new result row.
    type_and_enter(window.query, QStringLiteral("+33 6 12 34 56 78"));
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM searches")), QStringList {"2"});
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")), QStringList {"350"});
    QCOMPARE(query_column(QStringLiteral("SELECT DISTINCT search_id FROM results")),
             QStringList {"1"});
}

void TestMainWindow::search_stores_hostile_terms_as_typed()
{
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    const QString hostile = QStringLiteral("x'); DROP TABLE searches; -- \"😀\" ")
        + QString(10000 - 40, QLatin1Char('a'));
    type_and_enter(window.query, hostile);
    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")),
             QStringList {hostile.trimmed()});
    QCOMPARE(window.table->rowCount(), 110);
    QVERIFY(window.table->item(0, 5)->text().contains(hostile.trimmed()));
}

void TestMainWindow::overlong_input_is_refused_whole_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("inserted");
    const QString full(QUERY_MAX_LENGTH, QLatin1Char('a'));
    QTest::newRow("paste past the limit") << QStringLiteral("abc") << QString(40000, u'é');
    QTest::newRow("paste one past the limit")
        << QString(QUERY_MAX_LENGTH - 100, u'b') << QString(101, u'c');
    QTest::newRow("key into a full field") << full << QStringLiteral("z");
}

void TestMainWindow::overlong_input_is_refused_whole()
{
    QFETCH(QString, before);
    QFETCH(QString, inserted);
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    window.query->setText(before);
    window.query->end(false);
    if (inserted.size() == 1)
        QTest::keyClick(window.query, inserted.at(0).toLatin1());
    else
        window.query->insert(inserted);
    QTRY_COMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("⚠ Texte refusé : le champ de recherche accepte au plus 10000"
                                " caractères."));
    QCOMPARE(window.query->text(), before);

    // What fits is still taken as typed, and the field keeps working.
    window.query->setText(QStringLiteral("abc"));
    window.query->end(false);
    window.query->insert(QStringLiteral("def"));
    QCOMPARE(window.query->text(), QStringLiteral("abcdef"));
}

void TestMainWindow::search_of_a_term_at_the_field_limit_keeps_it_whole()
{
    TempWorkdir workdir;
    CountingAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    QString term;
    for (int n = 0; term.size() < QUERY_MAX_LENGTH; ++n)
        term += QStringLiteral("Élodie%1 Dupont 06 12 ").arg(n);
    term = term.left(QUERY_MAX_LENGTH - 1) + QLatin1Char('z');
    window.query->setText(term);
    QCOMPARE(window.query->text().size(), QUERY_MAX_LENGTH);
    QTest::keyClick(window.query, Qt::Key_Return);

    QCOMPARE(query_column(QStringLiteral("SELECT query FROM searches")), QStringList {term});
    QVERIFY(window.table->rowCount() > 0);
    QCOMPARE(query_column(QStringLiteral("SELECT count(*) FROM results")),
             QStringList {QString::number(window.table->rowCount())});
    QVERIFY(window.table->item(0, 5)->text().contains(term));
    QByteArray url = window.urls().first().toUtf8();
    QVERIFY(QUrl::fromPercentEncoding(url.replace('+', ' ')).contains(term));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
