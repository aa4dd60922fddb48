#pragma once

// What window tests that run a scan share: the message that ends it, a one-site web on the
// loopback fixture, a search waited out to its end, and the console read whole.

#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"

#include <QByteArray>
#include <QLineEdit>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QtTest>

// The status bar's message once the end-of-scan steps are over.
inline const QString SCAN_DONE_MESSAGE
    = QStringLiteral("Scan terminé — Analyse intelligente actualisée.");

// A Google result page linking site-a.example, whose contact page is CONTACT_PAGE unless a
// test serves another one.
namespace one_site_web {

inline const QByteArray RESULT_PAGE = "<html><body>"
                                      "<a href=\"https://site-a.example/annonce\">Annonce</a>"
                                      "</body></html>";

inline const QByteArray CONTACT_PAGE = "<html><body><h1>Nous contacter</h1>"
                                       "<p>Écrivez à contact@site-a.example.</p>"
                                       "<p>Téléphone : 01 42 68 53 00</p>"
                                       "<p>12 rue des Lilas</p><p>75011 Paris</p>"
                                       "</body></html>";

inline void serve(HttpFixture &server, const QByteArray &contact_page = CONTACT_PAGE)
{
    server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                 CannedResponse::html(RESULT_PAGE));
    server.route(QStringLiteral("site-a.example"), QStringLiteral("/contact"),
                 CannedResponse::html(contact_page));
}

} // namespace one_site_web

// Searches `term` and waits for the end of the scan and of its end-of-scan steps.
inline void scan_to_the_end(MainWindow &window, const QString &term)
{
    widget<QLineEdit>(window, "query")->setText(term);
    window.search_tab().run_search();
    QVERIFY(window.statusBar()->currentMessage() != SCAN_DONE_MESSAGE);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), SCAN_DONE_MESSAGE, 60000);
    QTRY_VERIFY(!window.scan_busy());
}

// Shows every queued console line at once instead of one per 70 ms, and gives the text.
inline QString drained_console(MainWindow &window)
{
    auto *console = widget<ScanConsole>(window, "console");
    while (!console->pending().isEmpty())
        window.console_tab().flush();
    return console->toPlainText();
}
