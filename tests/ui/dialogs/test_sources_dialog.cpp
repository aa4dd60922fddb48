// "⚙ Sources": the engines' and sources' switches and their persistence, the key fields
// (never written to a file, kept in memory when no keyring answers: the suite runs on a
// session bus address that leads nowhere), and "Tester" against a loopback server that plays
// each API.

#include "sources/source_settings.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "ui/dialogs/sources_dialog.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include "config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Distinctive enough that finding it in a file or in a label can only mean that the key was put
// there.
const QString KEY = QStringLiteral("BSA-sEcReT-0042");

// Opens the dialog the way a user does and returns a reference that the window owns. Calling it
// again on the same window brings back the same dialog, so pointers to its fields stay valid after
// a close.
SourcesDialog &open_dialog(MainWindow &window)
{
    widget<QPushButton>(window, "sources_button")->click();
    SourcesDialog *dialog = widget<SourcesDialog>(window, "sources_dialog");
    // Throws because QVERIFY ends with a plain return and so cannot be used in a function that
    // returns a value.
    if (!dialog->isVisible())
        throw std::logic_error("the dialog did not open");
    return *dialog;
}

// Types `text` into the field, as a user does, then Return.
void enter(QLineEdit &field, const QString &text)
{
    field.clear();
    QTest::keyClicks(&field, text);
    // Return is what commits the field: the key or address is taken over at that moment, without
    // closing the dialog.
    QTest::keyClick(&field, Qt::Key_Return);
}

CannedResponse json(const QByteArray &body, int status = 200)
{
    // Starts from the HTML response for the body and status and changes only the content type.
    CannedResponse response = CannedResponse::html(body, status);
    response.content_type = "application/json";
    return response;
}

// Whether any file under `folder` holds `text`.
bool some_file_holds(const QString &folder, const QString &text)
{
    // Hidden entries are included, so that a dot file or a dot folder cannot hold the text
    // unnoticed.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Searches the bytes as UTF-8. A file that cannot be opened is passed over and does not
        // count as holding the text.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

// The tests drive a whole main window: the dialog is opened from its button, choices are applied
// and written when it closes, and a key or address is taken over as soon as Return is pressed. The
// "Tester" tests also give the window a real HTTP client in place of the fixture's default.
class TestSourcesDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switches_and_addresses_persist();
    void a_timestamping_address_must_be_https();
    void engine_readings_persist_and_drive_the_window();
    void engines_show_their_last_outcome();
    void a_key_without_keyring_stays_in_memory_only();
    void tester_tells_each_outcome_data();
    void tester_tells_each_outcome();
    void tester_reports_a_transport_failure();
    void tester_reaches_a_local_instance();
};

void TestSourcesDialog::switches_and_addresses_persist()
{
    WindowFixture fixture;
    SourcesDialog &dialog = open_dialog(fixture.window);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("⚙ Sources"));
    // Every engine on, every API source off, at first.
    for (const char *engine : {"Google", "Bing", "DuckDuckGo", "Qwant", "Yahoo", "Brave",
                               "Startpage", "Mojeek", "Ecosia", "WebCrawler"})
        QVERIFY(widget<QCheckBox>(dialog, (QByteArray("engine_on_") + engine).constData())
                    ->isChecked());
    // These sources need a key or an address before they can answer, so they start switched off.
    for (const char *source :
         {"source_on_brave", "source_on_mojeek", "source_on_kagi", "source_on_searxng"})
        QVERIFY(!widget<QCheckBox>(dialog, source)->isChecked());

    // A click toggles: the two engines go from on to off, and Kagi, just below, from off to on.
    widget<QCheckBox>(dialog, "engine_on_Google")->click();
    widget<QCheckBox>(dialog, "engine_on_Qwant")->click();
    widget<QCheckBox>(dialog, "source_on_kagi")->click();
    // Entering an address ticks its source.
    auto *address = widget<QLineEdit>(dialog, "source_field_searxng");
    QCOMPARE(address->accessibleName(), QStringLiteral("Adresse de l'instance SearXNG"));
    enter(*address, QStringLiteral("https://searx.example"));
    QVERIFY(widget<QCheckBox>(dialog, "source_on_searxng")->isChecked());
    auto *timestamp = widget<QLineEdit>(dialog, "timestamp_service");
    QCOMPARE(timestamp->accessibleName(), QStringLiteral("Service d'horodatage (RFC 3161)"));
    QVERIFY(timestamp->text().isEmpty());
    // Set without Return, so it is the closing of the dialog that has to pick it up.
    timestamp->setText(QStringLiteral("https://tsa.example/tsr"));
    widget<QPushButton>(dialog, "sources_close")->click();
    QVERIFY(!dialog.isVisible());

    // Loaded through a new SourceSettings, so the values come from the file and not from the
    // dialog.
    const SourceChoices kept = SourceSettings(SOURCES_PATH).load();
    // The file keeps the departures from the initial state: engines are listed when off, sources
    // when on. An engine absent from the list is therefore on.
    QCOMPARE(kept.engines_off, QStringList({"Google", "Qwant"}));
    QCOMPARE(kept.sources_on, QList<ApiSource::Id>({ApiSource::Id::Kagi, ApiSource::Id::Searxng}));
    QCOMPARE(kept.searxng_instance, QStringLiteral("https://searx.example"));
    QCOMPARE(kept.timestamp_service, QStringLiteral("https://tsa.example/tsr"));
    // The window already running takes the address over too, without a restart.
    QCOMPARE(fixture.window.context().timestamp_service(),
             QStringLiteral("https://tsa.example/tsr"));

    // A new window on the same folder starts from them, and the dialog shows them.
    MainWindow again(&fixture.audio, OfflineHttpClient::make());
    // Compares the complete set of choices, so a field left out of saving or loading fails here
    // even if it has no check of its own.
    QCOMPARE(again.context().source_choices(), kept);
    SourcesDialog &reopened = open_dialog(again);
    QVERIFY(!widget<QCheckBox>(reopened, "engine_on_Google")->isChecked());
    QVERIFY(widget<QCheckBox>(reopened, "engine_on_Bing")->isChecked());
    QVERIFY(widget<QCheckBox>(reopened, "source_on_kagi")->isChecked());
    QCOMPARE(widget<QLineEdit>(reopened, "source_field_searxng")->text(),
             QStringLiteral("https://searx.example"));
    QCOMPARE(widget<QLineEdit>(reopened, "timestamp_service")->text(),
             QStringLiteral("https://tsa.example/tsr"));
}

void TestSourcesDialog::engine_readings_persist_and_drive_the_window()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    SourcesDialog &dialog = open_dialog(window);
    // Showing the dialog, and its cookie button, starts no browser profile.
    auto *clear = widget<QPushButton>(dialog, "sources_clear_cookies");
    QCOMPARE(clear->text(), QStringLiteral("🧽 Effacer les cookies du navigateur"));
    // The profile folder must not appear just because the dialog can clear it. The same check is
    // made again after the choice of browser reading.
    QVERIFY(!QDir(BROWSER_PROFILE_DIR).exists());
    auto *bing = widget<QComboBox>(dialog, "engine_reading_Bing");
    QCOMPARE(bing->accessibleName(), QStringLiteral("Lecture de Bing"));
    // The order of the two entries matters to the test: index 0 is direct and index 1 is the
    // browser, which the setCurrentIndex() calls below rely on.
    QCOMPARE(bing->count(), 2);
    QCOMPARE(bing->itemText(0), QStringLiteral("lecture : directe"));
    QCOMPARE(bing->itemText(1), QStringLiteral("lecture : navigateur"));
    for (const char *engine : {"Google", "Bing", "DuckDuckGo", "Qwant", "Yahoo", "Brave",
                               "Startpage", "Mojeek", "Ecosia", "WebCrawler"})
        QCOMPARE(widget<QComboBox>(dialog, (QByteArray("engine_reading_") + engine).constData())
                     ->currentText(),
                 SourcesDialog::DIRECT_READING);
    bing->setCurrentIndex(1);
    widget<QComboBox>(dialog, "engine_reading_Startpage")->setCurrentIndex(1);
    // Chosen, not yet applied: the window reads as before until the dialog closes.
    QCOMPARE(window.engine_reading(1), MainWindow::EngineReading::Direct);
    widget<QPushButton>(dialog, "sources_close")->click();
    // The window numbers its engines in the order of the list above: 0 is Google, 1 is Bing and 6
    // is Startpage. Google was not changed and shows that the choice is applied per engine.
    QCOMPARE(window.engine_reading(0), MainWindow::EngineReading::Direct);
    QCOMPARE(window.engine_reading(1), MainWindow::EngineReading::Browser);
    QCOMPARE(window.engine_reading(6), MainWindow::EngineReading::Browser);
    // Stored by name, not by index, and only for engines read in the browser; direct is what an
    // absent name means.
    QCOMPARE(SourceSettings(SOURCES_PATH).load().engines_in_browser,
             QStringList({"Bing", "Startpage"}));
    QVERIFY(!QDir(BROWSER_PROFILE_DIR).exists());

    // A new window starts reading them in the browser; back to direct at the next close.
    MainWindow again(&fixture.audio, OfflineHttpClient::make());
    QCOMPARE(again.engine_reading(1), MainWindow::EngineReading::Browser);
    QCOMPARE(again.engine_reading(6), MainWindow::EngineReading::Browser);
    // DuckDuckGo was never chosen, so the restored list must not spill over to its neighbours.
    QCOMPARE(again.engine_reading(2), MainWindow::EngineReading::Direct);
    SourcesDialog &reopened = open_dialog(again);
    auto *reopened_bing = widget<QComboBox>(reopened, "engine_reading_Bing");
    QCOMPARE(reopened_bing->currentText(), SourcesDialog::BROWSER_READING);
    reopened_bing->setCurrentIndex(0);
    widget<QPushButton>(reopened, "sources_close")->click();
    QCOMPARE(again.engine_reading(1), MainWindow::EngineReading::Direct);
    // Startpage keeps its setting: closing the dialog must not reset the rows that the user left
    // alone.
    QCOMPARE(again.engine_reading(6), MainWindow::EngineReading::Browser);
    QCOMPARE(SourceSettings(SOURCES_PATH).load().engines_in_browser, QStringList({"Startpage"}));
}

void TestSourcesDialog::a_timestamping_address_must_be_https()
{
    WindowFixture fixture;
    SourcesDialog &dialog = open_dialog(fixture.window);
    auto *timestamp = widget<QLineEdit>(dialog, "timestamp_service");
    // Differs from an accepted address only in its scheme.
    timestamp->setText(QStringLiteral("http://tsa.example/tsr"));
    widget<QPushButton>(dialog, "sources_close")->click();
    // A refused address blocks the closing, so the user sees the notice and can correct the field.
    QVERIFY(dialog.isVisible());
    QCOMPARE(widget<QLabel>(dialog, "sources_notice")->text(),
             QStringLiteral("⛔ Service d'horodatage (RFC 3161) : adresse https:// attendue."));
    // The refused value does not reach the window either.
    QVERIFY(fixture.window.context().timestamp_service().isEmpty());

    // An empty field is allowed and means no timestamping service, so the dialog can close.
    timestamp->clear();
    widget<QPushButton>(dialog, "sources_close")->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(SourceSettings(SOURCES_PATH).load().timestamp_service.isEmpty());
}

void TestSourcesDialog::engines_show_their_last_outcome()
{
    WindowFixture fixture;
    // Set before the dialog opens, since what is checked is what it shows on opening.
    fixture.window.context().search().engine_states
        = {{QStringLiteral("Google"), QStringLiteral("JavaScript")},
           {QStringLiteral("Qwant"), QStringLiteral("CAPTCHA")}};
    SourcesDialog &dialog = open_dialog(fixture.window);
    QCOMPARE(widget<QLabel>(dialog, "engine_state_Google")->text(), QStringLiteral("JavaScript"));
    QCOMPARE(widget<QLabel>(dialog, "engine_state_Qwant")->text(), QStringLiteral("CAPTCHA"));
    // An engine with no recorded outcome gets an empty label, not the text of another engine.
    QCOMPARE(widget<QLabel>(dialog, "engine_state_Bing")->text(), QString());
}

void TestSourcesDialog::a_key_without_keyring_stays_in_memory_only()
{
    WindowFixture fixture;
    WindowContext &context = fixture.window.context();
    SourcesDialog &dialog = open_dialog(fixture.window);
    auto *field = widget<QLineEdit>(dialog, "source_field_brave");
    QCOMPARE(field->accessibleName(), QStringLiteral("Clé Brave Search"));
    // The key is masked while it is being typed.
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(widget<QLineEdit>(dialog, "source_field_mojeek")->accessibleName(),
             QStringLiteral("Clé Mojeek"));
    QCOMPARE(widget<QLineEdit>(dialog, "source_field_kagi")->accessibleName(),
             QStringLiteral("Clé Kagi"));
    QCOMPARE(widget<QPushButton>(dialog, "source_test_kagi")->accessibleName(),
             QStringLiteral("Tester Kagi"));

    enter(*field, KEY);
    QVERIFY(widget<QCheckBox>(dialog, "source_on_brave")->isChecked());
    // Available to the searches at once, before the dialog is closed.
    QCOMPARE(context.source_keys().value(ApiSource::Id::Brave), KEY);
    // The field shows that a key is kept, not the key.
    QVERIFY(field->text().isEmpty());
    // The placeholder is the only sign that a key exists; the field itself is emptied, so the key
    // cannot be read back from the screen.
    QCOMPARE(field->placeholderText(), SourcesDialog::STORED_KEY);
    auto *notice = widget<QLabel>(dialog, "sources_notice");
    // Retried because the keyring is asked over the session bus and its failure may be reported
    // only after the event loop has run.
    QTRY_COMPARE(notice->text(), SourcesDialog::NO_KEYRING);
    QVERIFY(notice->isVisible());

    // A new key replaces it.
    enter(*field, KEY + QStringLiteral("-2"));
    QCOMPARE(context.source_keys().value(ApiSource::Id::Brave), KEY + QStringLiteral("-2"));
    widget<QPushButton>(dialog, "sources_close")->click();
    // Searched after the close, once the settings have been written. The second key begins with
    // the first, so this one search covers both.
    QVERIFY(!some_file_holds(fixture.workdir.path(), KEY));
    // Shows that a settings file was written, without which the search above would prove little.
    QVERIFY(QFile::exists(SOURCES_PATH));

    // Kept for the rest of the run: the dialog opened again shows it, and it can be removed.
    open_dialog(fixture.window);
    // The pointer obtained before the close is still good because the window reuses its dialog.
    QCOMPARE(field->placeholderText(), SourcesDialog::STORED_KEY);
    widget<QPushButton>(dialog, "source_remove_brave")->click();
    QVERIFY(context.source_keys().value(ApiSource::Id::Brave).isEmpty());
    QVERIFY(field->placeholderText().isEmpty());
    // Entering a key ticks its source, and removing the key unticks it, so a source is not left on
    // with nothing to send.
    QVERIFY(!widget<QCheckBox>(dialog, "source_on_brave")->isChecked());
    // Brave was the only source switched on, so none remains for the searches.
    QVERIFY(context.api_sources()->all().empty());
}

void TestSourcesDialog::tester_tells_each_outcome_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<CannedResponse>("response");
    QTest::addColumn<QString>("expected");

    // Two results, which gives the "2 résultat(s)" of the first row.
    CannedResponse brave_ok
        = json(R"({"type":"search","web":{"results":[)"
               R"({"url":"https://a.example/","title":"A","description":"a"},)"
               R"({"url":"https://b.example/","title":"B","description":"b"}]}})");
    // Each header carries two figures for two limits. The message quotes the second: "1, 1499"
    // gives 1499 requests left.
    brave_ok.headers = {{"X-RateLimit-Remaining", "1, 1499"}, {"X-RateLimit-Reset", "1, 9999"}};
    CannedResponse kagi_busy = json(R"({"error":[{"code":429,"msg":"Too many"}]})", 429);
    // The delay is sent as a real service might send it, but the expected message does not mention
    // it.
    kagi_busy.headers = {{"Retry-After", "30"}};
    const QString brave = QStringLiteral("api.search.brave.com");
    const QString brave_path = QStringLiteral("/res/v1/web/search");
    const QString mojeek = QStringLiteral("api.mojeek.com");
    const QString kagi = QStringLiteral("kagi.com");
    const QString kagi_path = QStringLiteral("/api/v0/search");
    const QString searxng = QStringLiteral("searx.example");
    const QString search = QStringLiteral("/search");

    QTest::newRow("Brave results and the requests left")
        << "brave" << brave << brave_path << brave_ok
        << "✅ Brave Search : 2 résultat(s). 1499 requête(s) restante(s).";
    // A 401 is reported as a refused key from the status alone; the body says nothing about the
    // cause.
    QTest::newRow("Brave key refused")
        << "brave" << brave << brave_path << json(R"({"type":"ErrorResponse"})", 401)
        << "⛔ Brave Search : clé refusée (HTTP 401).";
    // The redirect must not be followed: it leads to another host, and a key sent along would
    // leave the service it belongs to. The test body confirms this by finding a single request.
    QTest::newRow("Brave redirect")
        << "brave" << brave << brave_path
        << CannedResponse::redirect("https://elsewhere.example/res/v1/web/search")
        << "⛔ Brave Search : réponse inattendue (redirection).";
    // Sent with status 200, so the exhausted quota can be recognised only from the text in the
    // body.
    QTest::newRow("Mojeek quota") << "mojeek" << mojeek << search
                                  << json(R"({"response":{"status":"ERROR: Daily Limit Reached"}})")
                                  << "⛔ Mojeek : quota épuisé.";
    QTest::newRow("Kagi too many requests")
        << "kagi" << kagi << kagi_path << kagi_busy << "⛔ Kagi : trop de requêtes (HTTP 429).";
    // A successful status with a body that does not parse must be told apart from an empty list of
    // results.
    QTest::newRow("Kagi unreadable")
        << "kagi" << kagi << kagi_path << json("<html>not json") << "⛔ Kagi : réponse illisible.";
    // An HTML page with status 403 is taken as an instance whose JSON format is switched off, and
    // the message names the setting to change.
    QTest::newRow("SearXNG without JSON")
        << "searxng" << searxng << search << CannedResponse::html("Forbidden", 403)
        << "⛔ SearXNG : cette instance ne sert pas le format JSON : ajoutez « json » à "
           "search.formats dans son settings.yml.";
    QTest::newRow("SearXNG results")
        << "searxng" << searxng << search
        << json(R"({"results":[{"url":"https://a.example/","title":"A","content":"a"}],)"
                R"("unresponsive_engines":[]})")
        << "✅ SearXNG : 1 résultat(s).";
}

void TestSourcesDialog::tester_tells_each_outcome()
{
    QFETCH(QString, source);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(CannedResponse, response);
    QFETCH(QString, expected);

    HttpFixture server;
    server.route(host, path, response);
    // The loopback client sends its connections to the local server's port whatever host the
    // address names, so the real host names can be tested without leaving the machine.
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    SourcesDialog &dialog = open_dialog(fixture.window);
    const QByteArray suffix = source.toLatin1();
    // SearXNG is configured by an address, the other sources by a key. Pressing Return also
    // commits it, which must happen before the test button is used.
    enter(*widget<QLineEdit>(dialog, ("source_field_" + suffix).constData()),
          source == QLatin1String("searxng") ? QStringLiteral("https://searx.example") : KEY);
    auto *test = widget<QPushButton>(dialog, ("source_test_" + suffix).constData());
    test->click();
    auto *result = widget<QLabel>(dialog, ("source_result_" + suffix).constData());
    // The answer arrives through the event loop, so the label is polled until it has the final
    // text.
    QTRY_COMPARE(result->text(), expected);
    // Usable again once the answer is in, after a failure as well as after a success.
    QVERIFY(test->isEnabled());

    // One request, for the query "test", to the source's own host.
    QCOMPARE(server.requests().size(), qsizetype(1));
    const RecordedRequest &request = server.requests().constFirst();
    // The host is read from the request as received, which shows that the key went to the service
    // it belongs to.
    QCOMPARE(request.host, host);
    QVERIFY(request.target.contains("q=test"));
    // The result line must not repeat the key, whatever the outcome.
    QVERIFY(!result->text().contains(KEY));
}

void TestSourcesDialog::tester_reports_a_transport_failure()
{
    // Holds the number of a port on which nothing listens any more: the fixture picks a free one,
    // and leaving the inner block destroys it. Connecting there is then refused.
    quint16 closed = 0;
    {
        HttpFixture gone;
        closed = gone.port();
    }
    WindowFixture fixture(std::make_shared<CurlHttpClient>());
    SourcesDialog &dialog = open_dialog(fixture.window);
    enter(*widget<QLineEdit>(dialog, "source_field_searxng"),
          QStringLiteral("http://127.0.0.1:%1").arg(closed));
    widget<QPushButton>(dialog, "source_test_searxng")->click();
    auto *result = widget<QLabel>(dialog, "source_result_searxng");
    // Only the start is compared, because the rest describes the network error and can vary.
    QTRY_VERIFY(result->text().startsWith(QStringLiteral("⛔ SearXNG : ")));
    // The messages about an unexpected or unreadable answer contain this word. Its absence shows
    // that a failed connection is not presented as an answer from the instance.
    QVERIFY(!result->text().contains(QStringLiteral("réponse")));

    // No key, no request.
    widget<QPushButton>(dialog, "source_test_mojeek")->click();
    // Compared at once, without waiting: with no key nothing is sent, so the message is set during
    // the click itself.
    QCOMPARE(widget<QLabel>(dialog, "source_result_mojeek")->text(),
             QStringLiteral("⛔ Mojeek : aucune clé saisie."));
}

// The user's own instance on http://127.0.0.1, with a client whose policy permits public
// addresses only, as the application's: "Tester" reaches it.
void TestSourcesDialog::tester_reaches_a_local_instance()
{
    HttpFixture server;
    // Routed under the literal address, since that is the host the client names when the user
    // enters a numeric URL.
    server.route("127.0.0.1", "/search",
                 json(R"({"results":[{"url":"https://a.example/","title":"A","content":"C"}]})"));
    WindowFixture fixture(std::make_shared<CurlHttpClient>(AddressPolicy()));
    SourcesDialog &dialog = open_dialog(fixture.window);
    // Typing the address into the field is what allows it: the client's own policy is unchanged,
    // and the instance is still reached.
    enter(*widget<QLineEdit>(dialog, "source_field_searxng"), server.base_url("127.0.0.1"));
    widget<QPushButton>(dialog, "source_test_searxng")->click();
    QTRY_COMPARE(widget<QLabel>(dialog, "source_result_searxng")->text(),
                 QStringLiteral("✅ SearXNG : 1 résultat(s)."));
    QCOMPARE(server.requests().size(), qsizetype(1));
    // Compared from the start of the target, so the path, the order of the parameters and the
    // request for JSON are all fixed here.
    QVERIFY(server.requests().constFirst().target.startsWith("/search?q=test&format=json"));
}

// Runs the tests in a widget application, whose event loop also delivers the HTTP answers awaited
// above.
QTEST_MAIN(TestSourcesDialog)
#include "test_sources_dialog.moc"
