// "⚙ Sources" under a real Secret Service (run by tests/support/with_secret_service): a key
// entered goes to the keyring under the application's service, a new window reads it back at
// start, and "Retirer" removes it from the keyring.

#include "support/window_fixture.h"
#include "ui/dialogs/sources_dialog.h"
#include "ui/window/main_window.h"

#include "config.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <optional>

namespace {

const QString KEY = QStringLiteral("KaGi-sEcReT-0077");

// What secret-tool finds for Kagi's key under the application's service, or nothing.
std::optional<QString> kagi_in_keyring()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), KEYRING_SERVICE,
                QStringLiteral("user"), QStringLiteral("Kagi")});
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("secret-tool did not end");
    if (tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

SourcesDialog &open_dialog(MainWindow &window)
{
    widget<QPushButton>(window, "sources_button")->click();
    return *widget<SourcesDialog>(window, "sources_dialog");
}

} // namespace

class TestSourcesDialogKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void a_key_goes_to_the_keyring_and_comes_back();
};

void TestSourcesDialogKeyring::a_key_goes_to_the_keyring_and_comes_back()
{
    WindowFixture fixture;
    SourcesDialog &dialog = open_dialog(fixture.window);
    auto *field = widget<QLineEdit>(dialog, "source_field_kagi");
    QTest::keyClicks(field, KEY);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(kagi_in_keyring(), std::optional<QString>(KEY), 20000);
    widget<QPushButton>(dialog, "sources_close")->click();
    QVERIFY(!widget<QLabel>(dialog, "sources_notice")->isVisible());

    // The next run reads it at start, and uses it.
    MainWindow again(&fixture.audio, OfflineHttpClient::make());
    QTRY_COMPARE_WITH_TIMEOUT(again.context().source_keys().value(ApiSource::Id::Kagi), KEY, 20000);
    QCOMPARE(again.context().api_sources()->all().size(), std::size_t(1));
    SourcesDialog &shown = open_dialog(again);
    auto *kept = widget<QLineEdit>(shown, "source_field_kagi");
    QVERIFY(kept->text().isEmpty());
    QCOMPARE(kept->placeholderText(), SourcesDialog::STORED_KEY);

    widget<QPushButton>(shown, "source_remove_kagi")->click();
    QTRY_COMPARE_WITH_TIMEOUT(kagi_in_keyring(), std::nullopt, 20000);
    QVERIFY(again.context().api_sources()->all().empty());
}

QTEST_MAIN(TestSourcesDialogKeyring)
#include "test_sources_dialog_keyring.moc"
