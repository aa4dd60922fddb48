// The hosts a browser reading an engine may request.

#include "config.h"
#include "contacts/engine_browser_hosts.h"
#include "contacts/search_engines.h"

#include <QSet>
#include <QtTest>

class TestEngineBrowserHosts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void every_engine_reaches_its_search_host_first_data();
    void every_engine_reaches_its_search_host_first();
    void no_host_for_an_engine_never_searched();
    void all_gathers_each_host_once();
};

void TestEngineBrowserHosts::every_engine_reaches_its_search_host_first_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("host");
    const QString hosts[]
        = {GOOGLE_HOST, BING_HOST,      DUCKDUCKGO_HOST, QWANT_HOST,  YAHOO_HOST,
           BRAVE_HOST,  STARTPAGE_HOST, MOJEEK_HOST,     ECOSIA_HOST, WEBCRAWLER_HOST};
    for (int index = 0; index < 10; ++index)
        QTest::newRow(qPrintable(SearchEngines::all().at(index).name)) << index << hosts[index];
}

void TestEngineBrowserHosts::every_engine_reaches_its_search_host_first()
{
    QFETCH(int, index);
    QFETCH(QString, host);
    const QStringList hosts = EngineBrowserHosts::of(index);
    QCOMPARE(hosts.value(0), host);
    // Host names only, lower-case: the confinement compares them with a URL's host.
    for (const QString &name : hosts) {
        QCOMPARE(name, name.toLower());
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(':')),
                 qPrintable(name));
    }
}

void TestEngineBrowserHosts::no_host_for_an_engine_never_searched()
{
    QVERIFY(EngineBrowserHosts::of(10).isEmpty()); // Yandex
    QVERIFY(EngineBrowserHosts::of(-1).isEmpty());
}

void TestEngineBrowserHosts::all_gathers_each_host_once()
{
    const QStringList every = EngineBrowserHosts::all();
    QCOMPARE(QSet<QString>(every.begin(), every.end()).size(), every.size());
    for (int index = 0; index < 10; ++index) {
        for (const QString &host : EngineBrowserHosts::of(index))
            QVERIFY2(every.contains(host), qPrintable(host));
    }
}

QTEST_GUILESS_MAIN(TestEngineBrowserHosts)
#include "test_engine_browser_hosts.moc"
