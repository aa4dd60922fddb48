// The identity dialog and the notice shown while no identity is saved.

#include "config.h"
#include "privacy/removal_verification.h"
#include "ui/dialogs/identity_dialog.h"
#include "ui/widgets/identity_notice.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a child widget by its object name and type. The result is null when either does not match,
// and the callers use it without a check, so renaming a widget in the dialog means renaming it
// here.
template<typename Widget>
Widget *field(const QDialog &dialog, const char *name)
{
    return dialog.findChild<Widget *>(QString::fromLatin1(name));
}

} // namespace

// Follows an identity from the dialog through IdentityStore to the INI file, and back into new
// dialogs and the notice. A test keeps its store in its own temporary folder, so nothing saved by
// one is seen by another.
class TestIdentityDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shows_the_defaults_until_saved();
    void saving_stores_the_fields_and_hides_the_notice();
    void failed_save_keeps_the_dialog_open();
    void refuses_an_email_the_hygiene_rules_reject_data();
    void refuses_an_email_the_hygiene_rules_reject();
};

void TestIdentityDialog::shows_the_defaults_until_saved()
{
    QTemporaryDir dir;
    // The data folder does not exist yet, so the first save has to create it.
    IdentityStore store(dir.filePath(QStringLiteral("data/identity.ini")));
    IdentityDialog dialog(store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("👤 Mon identité"));
    // The defaults are placeholders, not values.
    auto *first_name = field<QLineEdit>(dialog, "identity_first_name");
    auto *email = field<QLineEdit>(dialog, "identity_email");
    QCOMPARE(first_name->text(), QString());
    QCOMPARE(first_name->placeholderText(), DEFAULT_USER_FIRSTNAME);
    QCOMPARE(field<QLineEdit>(dialog, "identity_last_name")->text(), QString());
    QCOMPARE(email->text(), QString());
    QCOMPARE(email->placeholderText(), DEFAULT_USER_EMAIL);
    QCOMPARE(field<QPlainTextEdit>(dialog, "identity_postal_address")->toPlainText(), QString());
    // Documents are still signed with them.
    QCOMPARE(store.identity().first_name, DEFAULT_USER_FIRSTNAME);
    // identity() fills empty fields with the defaults, whereas saved_identity(), used further
    // down, returns only what the person entered.
    QCOMPARE(store.identity().email, DEFAULT_USER_EMAIL);

    // Nothing here connects this notice to a dialog or calls refresh(), so the checks below also
    // need it to follow the saves by itself.
    const IdentityNotice notice(store);
    QCOMPARE(notice.text(),
             QStringLiteral("👤 Vos documents seront signés avec l'identité par défaut : "
                            "renseignez la vôtre avec « Mon identité »."));
    QVERIFY(!notice.isHidden());

    // Saved with the first name and the e-mail left empty: they stay empty in the file, the
    // letters still show the placeholders, and the notice stays.
    field<QLineEdit>(dialog, "identity_last_name")->setText(QStringLiteral("Martin"));
    field<QPushButton>(dialog, "identity_save")->click();
    QVERIFY(store.is_saved());
    // Reads the file directly, because the store's own getters could hide a default written by
    // mistake.
    const QSettings file(store.path(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("identity/first_name")).toString(), QString());
    QCOMPARE(file.value(QStringLiteral("identity/last_name")).toString(), QStringLiteral("Martin"));
    QCOMPARE(file.value(QStringLiteral("identity/email")).toString(), QString());
    QCOMPARE(store.saved_identity().first_name, QString());
    QCOMPARE(store.saved_identity().email, QString());
    QCOMPARE(store.identity().first_name, DEFAULT_USER_FIRSTNAME);
    QCOMPARE(store.identity().last_name, QStringLiteral("Martin"));
    QCOMPARE(store.identity().email, DEFAULT_USER_EMAIL);
    QVERIFY(!notice.isHidden());
    // A verification looks for the person's own values only.
    QStringList terms;
    // Built from saved_identity(): with identity() the default first name and e-mail would be
    // searched for as if they were the person's.
    for (const TermForms &forms : RemovalVerification::forms_for({}, store.saved_identity()))
        terms.append(forms.term());
    QCOMPARE(terms, QStringList {QStringLiteral("Martin")});

    // Reopened, the dialog shows the empty fields empty, with their placeholders.
    IdentityDialog again(store);
    QCOMPARE(field<QLineEdit>(again, "identity_first_name")->text(), QString());
    QCOMPARE(field<QLineEdit>(again, "identity_email")->text(), QString());
    QCOMPARE(field<QLineEdit>(again, "identity_last_name")->text(), QStringLiteral("Martin"));

    // A first name alone is not enough; with an e-mail the notice goes.
    field<QLineEdit>(again, "identity_first_name")->setText(QStringLiteral("Zoé"));
    // At this point the file holds Zoé and Martin but no e-mail.
    field<QPushButton>(again, "identity_save")->click();
    QVERIFY(!notice.isHidden());
    IdentityDialog third(store);
    field<QLineEdit>(third, "identity_email")->setText(QStringLiteral("zoe@exemple.fr"));
    // This dialog only had its e-mail typed in. The first name comes from what it loaded, so
    // saving must write the loaded fields back and not blank them.
    field<QPushButton>(third, "identity_save")->click();
    QVERIFY(notice.isHidden());
}

void TestIdentityDialog::saving_stores_the_fields_and_hides_the_notice()
{
    QTemporaryDir dir;
    IdentityStore store(dir.filePath(QStringLiteral("data/identity.ini")));
    IdentityNotice notice(store);
    IdentityDialog dialog(store);
    QObject::connect(&dialog, &IdentityDialog::saved, &notice, &IdentityNotice::refresh);
    QSignalSpy saved(&dialog, &IdentityDialog::saved);
    // open() returns at once, unlike exec(), so the test can go on and fill in the fields.
    dialog.open();

    // Combines what a settings file could damage: accents, angle brackets, a line break and a flag
    // emoji, whose characters take two UTF-16 units each.
    const QString address = QStringLiteral("12 rue de l'Église <bât. B>\n75002 Paris 🇫🇷");
    field<QLineEdit>(dialog, "identity_first_name")->setText(QStringLiteral("Zoé"));
    // Quotes have a meaning in INI files and must come back unchanged.
    field<QLineEdit>(dialog, "identity_last_name")->setText(QStringLiteral("O'Neil \"Z\""));
    field<QLineEdit>(dialog, "identity_email")->setText(QStringLiteral("zoe@exemple.fr"));
    field<QPlainTextEdit>(dialog, "identity_postal_address")->setPlainText(address);
    field<QPushButton>(dialog, "identity_save")->click();

    QCOMPARE(saved.count(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(notice.isHidden());
    // A second store on the same path, so the values cannot come from fields kept in the first
    // one.
    const UserIdentity identity = IdentityStore(store.path()).identity();
    QCOMPARE(identity.first_name, QStringLiteral("Zoé"));
    QCOMPARE(identity.last_name, QStringLiteral("O'Neil \"Z\""));
    QCOMPARE(identity.email, QStringLiteral("zoe@exemple.fr"));
    QCOMPARE(identity.postal_address, address);

    // Opened again, the dialog shows what was saved; a notice built now starts hidden.
    IdentityDialog again(store);
    QCOMPARE(field<QLineEdit>(again, "identity_first_name")->text(), QStringLiteral("Zoé"));
    QCOMPARE(field<QPlainTextEdit>(again, "identity_postal_address")->toPlainText(), address);
    // No signal reaches this notice: it has to read the store when it is built.
    QVERIFY(IdentityNotice(store).isHidden());
}

void TestIdentityDialog::failed_save_keeps_the_dialog_open()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("identity.ini"));
    // Makes the save fail on any platform, without touching permissions.
    QVERIFY(QDir().mkpath(path)); // a folder where the file should be
    IdentityStore store(path);
    IdentityNotice notice(store);
    IdentityDialog dialog(store);
    QObject::connect(&dialog, &IdentityDialog::saved, &notice, &IdentityNotice::refresh);
    QSignalSpy saved(&dialog, &IdentityDialog::saved);
    dialog.open();
    field<QLineEdit>(dialog, "identity_first_name")->setText(QStringLiteral("Zoé"));
    field<QPushButton>(dialog, "identity_save")->click();

    // No saved signal means the connected notice is not refreshed either.
    QCOMPARE(saved.count(), 0);
    QVERIFY(dialog.isVisible());
    auto *error = field<QLabel>(dialog, "identity_error");
    QVERIFY(!error->isHidden());
    // The message can quote a path or system text, which must not be read as markup.
    QCOMPARE(error->textFormat(), Qt::PlainText);
    // Only the start is fixed; the rest depends on the path and the error.
    QVERIFY2(error->text().startsWith(QStringLiteral("⚠ Identité : Impossible d'enregistrer")),
             qPrintable(error->text()));
    QVERIFY(!notice.isHidden());
    // The rejected values must not linger in the store, or letters would be signed with an
    // identity that is lost at the next start.
    QCOMPARE(store.identity().first_name, DEFAULT_USER_FIRSTNAME);
}

void TestIdentityDialog::refuses_an_email_the_hygiene_rules_reject_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("accepted");
    // The literals reach the QString column through Qt Test's conversion from UTF-8, which matters
    // for the accented row below.
    QTest::newRow("plain") << "zoe@exemple.fr" << true;
    // Spaces around the address are trimmed before the check; a space inside it, as in a later
    // row, is an error.
    QTest::newRow("surrounding spaces") << "  zoe@exemple.fr " << true;
    // An empty field is a valid choice, not a malformed address: the default e-mail is then used.
    QTest::newRow("empty: the default") << "" << true;
    QTest::newRow("no at sign") << "zoe.exemple.fr" << false;
    QTest::newRow("two at signs") << "zoe@@exemple.fr" << false;
    QTest::newRow("inner space") << "zoe @exemple.fr" << false;
    QTest::newRow("non-ASCII letter") << "zoé@exemple.fr" << false;
    QTest::newRow("one-letter final label") << "zoe@exemple.f" << false;
    // Well formed, but refused for its name; the capitals and the absent hyphen must not let it
    // through.
    QTest::newRow("no-reply box") << "NoReply@exemple.fr" << false;
}

void TestIdentityDialog::refuses_an_email_the_hygiene_rules_reject()
{
    QFETCH(QString, email);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    IdentityStore store(dir.filePath(QStringLiteral("data/identity.ini")));
    IdentityDialog dialog(store);
    QSignalSpy saved(&dialog, &IdentityDialog::saved);
    dialog.open();
    field<QLineEdit>(dialog, "identity_first_name")->setText(QStringLiteral("Zoé"));
    field<QLineEdit>(dialog, "identity_email")->setText(email);
    field<QPushButton>(dialog, "identity_save")->click();

    auto *error = field<QLabel>(dialog, "identity_error");
    // One verdict drives five results that must agree: the signal, the dialog's visibility, the
    // file, the error label and, when refused, its text.
    QCOMPARE(saved.count(), accepted ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(store.is_saved(), accepted);
    QCOMPARE(error->isHidden(), accepted);
    if (!accepted) {
        QCOMPARE(error->text(),
                 QStringLiteral("⚠ Adresse e-mail invalide : vérifiez-la avant d'enregistrer."));
        // After a refusal nothing was saved, so there is no address left to compare.
        return;
    }
    QCOMPARE(store.saved_identity().email, email.trimmed());
    QCOMPARE(store.identity().email, email.isEmpty() ? DEFAULT_USER_EMAIL : email.trimmed());
}

// The application object it creates has to exist before the dialogs and labels are built.
QTEST_MAIN(TestIdentityDialog)
#include "test_identity_dialog.moc"
