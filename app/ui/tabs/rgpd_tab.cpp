/*
 * Writes a GDPR removal letter from the tab's fields and files the request in the follow-up. The
 * fields are the shared state: other code may fill them through prepare() or set_personal_data(),
 * and letter() reads them afresh each time. gen_rgpd() shows the letter, after a check when one
 * applies. save_request() files the text in the output box, or builds the letter first when that
 * box is blank, then announces the new request with a signal.
 */
#include "ui/tabs/rgpd_tab.h"

#include "contacts/contact_finder.h"
#include "privacy/tracking_messages.h"
#include "ui/widgets/identity_notice.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString LETTER_READY = QStringLiteral("✅ Lettre prête ci-dessous.");

// The site a request is filed under: the URL's domain, or nothing when the URL cannot be
// parsed (the request is still saved, as typed).
QString site_of(const QString &url)
{
    // Catches the invalid-URL error alone; another standard exception passes to save_request(),
    // which calls this inside its try block and reports the failure.
    try {
        return ContactFinder::domain_from_url(url);
    } catch (const InvalidUrlError &) {
        return QString();
    }
}

} // namespace

RgpdTab::RgpdTab(WindowContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    m_url = widgets::long_line_edit();
    m_url->setObjectName(QStringLiteral("rgpd_url"));
    m_email = widgets::long_line_edit();
    m_email->setObjectName(QStringLiteral("rgpd_email"));
    const IdentityStore &identity = m_context.identity();
    m_name = widgets::long_line_edit(identity.identity().first_name);
    m_name->setObjectName(QStringLiteral("rgpd_name"));
    // An identity change replaces whatever the name field holds, a typed name included. With this
    // as context object, Qt drops the connection when the tab is destroyed.
    connect(&identity, &IdentityStore::changed, this,
            [this] { m_name->setText(m_context.identity().identity().first_name); });
    m_data = new QTextEdit;
    m_data->setObjectName(QStringLiteral("rgpd_data"));
    m_data->setMinimumHeight(120);
    auto *generate = new QPushButton(QStringLiteral("📝 Générer demande RGPD"));
    generate->setToolTip(
        QStringLiteral("Rédige la demande de suppression RGPD pour l'URL et les données saisies."));
    connect(generate, &QPushButton::clicked, this, &RgpdTab::gen_rgpd);
    auto *save = new QPushButton(QStringLiteral("💾 Enregistrer dans le suivi"));
    save->setToolTip(QStringLiteral(
        "Inscrit la demande dans l'onglet Suivi, qui compte le délai d'un mois de réponse."));
    connect(save, &QPushButton::clicked, this, &RgpdTab::save_request);
    m_out = widgets::output_box();
    m_out->setObjectName(QStringLiteral("rgpd_out"));

    layout->addWidget(new IdentityNotice(identity));
    layout->addWidget(new QLabel(QStringLiteral("URL concernée")));
    layout->addWidget(m_url);
    layout->addWidget(new QLabel(QStringLiteral("Email du destinataire")));
    layout->addWidget(m_email);
    layout->addWidget(new QLabel(QStringLiteral("Prénom")));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(QStringLiteral("Données")));
    layout->addWidget(m_data);
    layout->addWidget(generate);
    layout->addWidget(save);
    layout->addWidget(m_out);
}

void RgpdTab::set_personal_data(const QString &text)
{
    m_data->setPlainText(text);
}

// Replaces the URL, the recipient and the data; the first name and the output box are left alone.
void RgpdTab::prepare(const QString &url, const QString &recipient, const QString &data)
{
    m_url->setText(url);
    m_email->setText(recipient);
    m_data->setPlainText(data);
}

QString RgpdTab::letter() const
{
    // An empty URL field yields a bracketed marker, so a letter can be previewed before the page
    // is known. save_request() is stricter and refuses a blank URL.
    const QString url = m_url->text().isEmpty() ? QStringLiteral("[URL concernée]") : m_url->text();
    return m_req.build(url, QString(), m_data->toPlainText(), m_name->text(),
                       m_context.search().last_query, m_context.today());
}

void RgpdTab::gen_rgpd()
{
    // Wrapped in a closure so that the letter check can run it when it sees fit. The fields are
    // read at that moment, so the letter includes edits made in the meantime. Without a check set,
    // it runs directly.
    const auto write = [this] {
        m_out->setPlainText(letter());
        widgets::bring_into_view(m_out);
        m_context.show_message(LETTER_READY);
    };
    // A first name typed over the identity's is the user's own signature.
    if (m_letter_check && m_name->text() == m_context.identity().identity().first_name)
        m_letter_check(write);
    else
        write();
}

void RgpdTab::save_request()
{
    const QString url = m_url->text();
    if (url.trimmed().isEmpty()) {
        m_context.show_status(TrackingMessages::MISSING_URL);
        return;
    }
    // Decided before saving and reused afterwards. Text already in the box is filed as it stands;
    // a box with nothing but spaces counts as blank.
    const bool generate = m_out->toPlainText().trimmed().isEmpty();
    const QString text = generate ? letter() : m_out->toPlainText();
    SavedRequest saved;
    try {
        saved = m_context.tracker().save(
            {url, m_email->text(), site_of(url), m_data->toPlainText(), m_req.subject(), text});
    } catch (const std::exception &error) {
        m_context.show_status(TrackingMessages::failure(error));
        return;
    }
    // Shown after the save has succeeded: on failure the box stays blank, and the next attempt
    // builds the letter again from the current fields.
    if (generate)
        m_out->setPlainText(text);
    // Reached only when the tracker has stored the request, so listeners that reload the follow-up
    // will find it.
    Q_EMIT request_saved();
    m_context.show_status(TrackingMessages::saved(saved));
}
