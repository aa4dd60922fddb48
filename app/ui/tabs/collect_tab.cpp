#include "ui/tabs/collect_tab.h"

#include "intelligence/action_assistant.h"
#include "intelligence/found_page_ranking.h"
#include "privacy/group_message_builder.h"
#include "privacy/tracking_messages.h"
#include "scan/found_sites.h"
#include "ui/widgets/identity_notice.h"
#include "ui/widgets/sorted_list_box.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// "{label} — {stored} enregistré(s) sur {shown}" when some of `shown` are not in the file.
QString label_with_stored(const QString &label, const QStringList &shown, const QStringList &stored)
{
    qsizetype kept = 0;
    for (const QString &value : shown)
        kept += stored.contains(value) ? 1 : 0;
    if (kept == shown.size())
        return label;
    return QStringLiteral("%1 — %2 enregistré(s) sur %3").arg(label).arg(kept).arg(shown.size());
}

// How each list is shown in its box, and so quoted by the group message.
const QString EMAIL_SEPARATOR = QStringLiteral("\n");
const QString PHONE_SEPARATOR = QStringLiteral("\n");
const QString ADDRESS_SEPARATOR = QStringLiteral("\n\n");

} // namespace

CollectTab::CollectTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    auto *layout = new QVBoxLayout(this);

    m_email_label = new QLabel(CollectedContacts().email_label());
    m_email_label->setObjectName(QStringLiteral("email_label"));
    m_email_box = widgets::text_box(115, true);
    m_email_box->setObjectName(QStringLiteral("email_box"));
    m_phone_label = new QLabel(CollectedContacts().phone_label());
    m_phone_label->setObjectName(QStringLiteral("phone_label"));
    m_phone_box = widgets::text_box(90, true);
    m_phone_box->setObjectName(QStringLiteral("phone_box"));
    m_addr_label = new QLabel(CollectedContacts().address_label());
    m_addr_label->setObjectName(QStringLiteral("addr_label"));
    m_addr_box = widgets::text_box(110, true);
    m_addr_box->setObjectName(QStringLiteral("addr_box"));
    for (QLabel *label : {m_email_label, m_phone_label, m_addr_label})
        label->setTextFormat(Qt::PlainText);
    m_phone_list_view = std::make_unique<SortedListBox>(m_phone_box, PHONE_SEPARATOR);
    m_address_list_view = std::make_unique<SortedListBox>(m_addr_box, ADDRESS_SEPARATOR);
    auto *analysis_label = new QLabel(QStringLiteral("Analyse intelligente : pistes pertinentes"));
    analysis_label->setObjectName(QStringLiteral("analysis_label"));
    auto *analysis_box = widgets::text_box(145, true);
    m_analysis_box = analysis_box;
    analysis_box->setObjectName(QStringLiteral("analysis_box"));
    analysis_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    analysis_box->setPlaceholderText(
        QStringLiteral("Les pistes pertinentes apparaîtront ici après le scan."));
    m_subject = widgets::long_line_edit(m_req.subject());
    m_subject->setObjectName(QStringLiteral("subject"));
    m_data_box = widgets::text_box(100, false);
    m_data_box->setObjectName(QStringLiteral("data_box"));
    m_body = widgets::text_box(165, true);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *buttons = new QHBoxLayout;
    auto *generate = new QPushButton(QStringLiteral("📝 Générer message groupé"));
    generate->setToolTip(
        QStringLiteral("Rédige une demande de suppression commune à tous les sites trouvés."));
    connect(generate, &QPushButton::clicked, this, [this] {
        m_context.guarded(QStringLiteral("Message groupé"), [this] { generate_group(); });
    });
    auto *send = new QPushButton(QStringLiteral("📨 Préparer envoi groupé"));
    send->setToolTip(QStringLiteral("Ouvre votre messagerie avec le message adressé en copie "
                                    "cachée aux e-mails collectés, et l'inscrit au suivi."));
    connect(send, &QPushButton::clicked, this, [this] {
        m_context.guarded(QStringLiteral("Envoi groupé"), [this] { open_group(); });
    });
    auto *export_button = new QPushButton(QStringLiteral("📄 Export emails"));
    export_button->setToolTip(
        QStringLiteral("Enregistre la liste des e-mails collectés dans un fichier texte."));
    connect(export_button, &QPushButton::clicked, this, &CollectTab::export_emails);
    buttons->addWidget(generate);
    buttons->addWidget(send);
    buttons->addWidget(export_button);
    buttons->addStretch();

    layout->addWidget(new IdentityNotice(m_context.identity()));
    layout->addWidget(m_email_label);
    layout->addWidget(m_email_box);
    layout->addWidget(m_phone_label);
    layout->addWidget(m_phone_box);
    layout->addWidget(m_addr_label);
    layout->addWidget(m_addr_box);
    layout->addWidget(analysis_label);
    layout->addWidget(analysis_box);
    layout->addWidget(new QLabel(QStringLiteral("Sujet")));
    layout->addWidget(m_subject);
    layout->addWidget(new QLabel(QStringLiteral("Données à supprimer")));
    layout->addWidget(m_data_box);
    layout->addWidget(new QLabel(QStringLiteral("Message")));
    layout->addWidget(m_body);
    layout->addLayout(buttons);
}

CollectTab::~CollectTab() = default;

void CollectTab::refresh_leads()
{
    constexpr int MAX_LEADS = 10;
    const FoundSites sites(m_context);
    if (!sites.any_page()) {
        m_analysis_box->setPlainText(FoundPageRanking::NOTHING_READ);
        return;
    }
    QStringList lines;
    QSet<QString> listed;
    for (const EvidenceSite &site : sites.evidence_sites()) {
        listed.insert(site.domain);
        lines << QStringLiteral("🎯 ") + ActionAssistant::evidence_line(site).mid(2);
    }
    for (const RankedResult &result : sites.ranked(ScoringEngine::DEFAULT_LIMIT)) {
        if (lines.size() >= MAX_LEADS)
            break;
        if (listed.contains(result.domain))
            continue;
        listed.insert(result.domain);
        lines << QStringLiteral("- %1 — %2 %3 — %4")
                     .arg(result.domain, result.stars, result.level, result.reasons);
    }
    m_analysis_box->setPlainText(lines.join(QLatin1Char('\n')));
}

void CollectTab::refresh()
{
    const CollectedContacts &lists = m_context.collected();
    // After failed writes the lists shown hold values the file does not: the counts say how
    // many are stored, read once the writer has nothing left to write.
    if (m_context.search().failed_writes > 0 && m_context.writer().idle()) {
        const CollectedContacts stored = m_context.db().list_collected();
        m_email_label->setText(label_with_stored(lists.email_label(), lists.emails, stored.emails));
        m_phone_label->setText(label_with_stored(lists.phone_label(), lists.phones, stored.phones));
        m_addr_label->setText(
            label_with_stored(lists.address_label(), lists.addresses, stored.addresses));
    } else {
        m_email_label->setText(lists.email_label());
        m_phone_label->setText(lists.phone_label());
        m_addr_label->setText(lists.address_label());
    }
    const QString email_text = lists.emails.join(EMAIL_SEPARATOR);
    if (m_email_box->toPlainText() != email_text)
        m_email_box->setPlainText(email_text);
    m_phone_list_view->show(lists.phones);
    m_address_list_view->show(lists.addresses);
}

void CollectTab::set_personal_data(const QString &text)
{
    m_data_box->setPlainText(text);
}

void CollectTab::generate_group()
{
    const UserIdentity identity = m_context.identity().identity();
    const GroupMessageBuilder builder(Signer {identity.first_name, identity.email});
    const CollectedContacts &lists = m_context.collected();
    m_body->setPlainText(
        builder.body({m_context.urls(), m_data_box->toPlainText(), m_context.search().last_query,
                      lists.emails.join(EMAIL_SEPARATOR), lists.phones.join(PHONE_SEPARATOR),
                      lists.addresses.join(ADDRESS_SEPARATOR)}));
    m_context.audio().repair();
}

void CollectTab::open_group()
{
    if (m_body->toPlainText().trimmed().isEmpty())
        generate_group();
    const QStringList mails = m_context.collected().emails;
    if (mails.isEmpty()) {
        widgets::message_box(this, QMessageBox::Warning, QStringLiteral("Aucun email"),
                             QStringLiteral("Aucun email fiable collecté."));
        return;
    }
    if (!m_mailer.open_group_mail_client(mails, m_subject->text(), m_body->toPlainText())) {
        m_context.show_status(TrackingMessages::MAIL_CLIENT_FAILED);
        return;
    }
    save_group_requests(mails);
}

void CollectTab::save_group_requests(const QStringList &emails)
{
    const QHash<QString, CollectedSource> &sources = m_context.search().email_sources;
    int created = 0;
    int kept = 0;
    try {
        // Addresses not found in this run are known from earlier ones, with a stored source.
        QStringList earlier;
        for (const QString &email : emails) {
            if (!sources.contains(email))
                earlier.append(email);
        }
        QHash<QString, CollectedSource> stored;
        if (!earlier.isEmpty()) {
            for (const CollectedSource &source : m_context.db().collected_email_sources(earlier))
                stored.insert(source.value, source);
        }
        for (const QString &email : emails) {
            const CollectedSource source = sources.value(email, stored.value(email));
            const SavedRequest saved = m_context.tracker().save(
                {source.url, email, source.domain, m_data_box->toPlainText(), m_subject->text(),
                 m_body->toPlainText()});
            ++(saved.created ? created : kept);
        }
    } catch (const std::exception &error) {
        Q_EMIT requests_saved();
        m_context.show_status(TrackingMessages::failure(error));
        return;
    }
    Q_EMIT requests_saved();
    m_context.show_status(TrackingMessages::group_saved(created, kept));
}

void CollectTab::export_emails()
{
    QString path;
    try {
        path = m_context.exporter().export_emails(m_context.collected().emails);
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("Export des emails impossible : %1")
                                    .arg(QString::fromUtf8(error.what()));
        m_context.show_status(QStringLiteral("⚠ ") + message);
        widgets::message_box(this, QMessageBox::Warning, QStringLiteral("Export impossible"),
                             message);
        return;
    }
    widgets::export_box(this, QStringLiteral("Export"), {path});
}
