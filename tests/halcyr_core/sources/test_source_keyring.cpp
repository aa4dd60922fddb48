// The keys in the system's credential store: a round trip under a real Secret Service (run
// by tests/support/with_secret_service, and read back with secret-tool), and the path
// without one (no session bus at all).

#include "sources/source_keyring.h"

#include <QProcess>
#include <QtTest>

#include <optional>

namespace {

const QString SERVICE = QStringLiteral("fr.halcyr_creations.OmbrelisPro.test");
const QString KEY = QStringLiteral("BSA-sEcReT-é-0001");

using Kind = SourceKeyring::Outcome::Kind;

// Runs one operation and waits for its outcome; the wait is the test's, the keyring itself
// never blocks.
template<class Operation>
SourceKeyring::Outcome outcome_of(Operation operation)
{
    std::optional<SourceKeyring::Outcome> outcome;
    operation([&](const SourceKeyring::Outcome &done) { outcome = done; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 20000))
        throw std::runtime_error("the keyring did not answer");
    return *outcome;
}

// What secret-tool finds under the service for the entry, or nothing.
std::optional<QString> secret_tool_lookup(const QString &entry)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), SERVICE, QStringLiteral("user"),
                entry});
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("secret-tool did not end");
    if (tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

class TestSourceKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void round_trip_under_a_secret_service();
    void without_a_credential_store();
};

void TestSourceKeyring::round_trip_under_a_secret_service()
{
    SourceKeyring keyring(SERVICE);
    const ApiSource::Id brave = ApiSource::Id::Brave;
    QCOMPARE(outcome_of([&](auto done) { keyring.read(brave, done); }).kind, Kind::NotFound);

    const SourceKeyring::Outcome stored
        = outcome_of([&](auto done) { keyring.store(brave, KEY, done); });
    QVERIFY2(stored.kind == Kind::Done, qPrintable(stored.error));
    // Stored by the Secret Service, under the service and the source's name.
    QCOMPARE(secret_tool_lookup(QStringLiteral("Brave Search")), KEY);

    SourceKeyring again(SERVICE);
    const SourceKeyring::Outcome read = outcome_of([&](auto done) { again.read(brave, done); });
    QCOMPARE(read.kind, Kind::Done);
    QCOMPARE(read.key, KEY);
    // Each source has its own entry.
    QCOMPARE(outcome_of([&](auto done) { again.read(ApiSource::Id::Kagi, done); }).kind,
             Kind::NotFound);

    // A replaced key is the one read.
    QCOMPARE(outcome_of([&](auto done) { again.store(brave, QStringLiteral("new"), done); }).kind,
             Kind::Done);
    QCOMPARE(outcome_of([&](auto done) { again.read(brave, done); }).key, QStringLiteral("new"));

    QCOMPARE(outcome_of([&](auto done) { again.remove(brave, done); }).kind, Kind::Done);
    QCOMPARE(secret_tool_lookup(QStringLiteral("Brave Search")), std::nullopt);
    QCOMPARE(outcome_of([&](auto done) { again.read(brave, done); }).kind, Kind::NotFound);
}

void TestSourceKeyring::without_a_credential_store()
{
    SourceKeyring keyring(SERVICE);
    for (const ApiSource::Id id : {ApiSource::Id::Brave, ApiSource::Id::Kagi}) {
        const SourceKeyring::Outcome stored
            = outcome_of([&](auto done) { keyring.store(id, KEY, done); });
        QCOMPARE(stored.kind, Kind::Unavailable);
        QVERIFY(!stored.error.isEmpty());
        QVERIFY(!stored.error.contains(KEY));
        QCOMPARE(outcome_of([&](auto done) { keyring.read(id, done); }).kind, Kind::Unavailable);
    }
}

QTEST_GUILESS_MAIN(TestSourceKeyring)
#include "test_source_keyring.moc"
