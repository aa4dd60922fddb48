#include "ui/main_window.h"

#include "privacy/tracking_messages.h"
#include "privacy/tracking_summary.h"
#include "ui/identity_dialog.h"
#include "ui/identity_notice.h"
#include "ui/tracking_tab.h"

#include <QLineEdit>
#include <QStatusBar>
#include <QTextEdit>

namespace {

// The site a request is filed under: the URL's domain, or nothing when the URL cannot be
// parsed (the request is still saved, as typed).
QString site_of(const QString &url)
{
    try {
        return ContactFinder::domain_from_url(url);
    } catch (const InvalidUrlError &) {
        return QString();
    }
}

} // namespace

void MainWindow::set_today_for_tests(std::function<QDate()> today)
{
    m_today = std::move(today);
    m_tracking->refresh();
}

IdentityNotice *MainWindow::identity_notice()
{
    auto *notice = new IdentityNotice(m_identity);
    m_identity_notices.append(notice);
    return notice;
}

void MainWindow::open_identity_dialog()
{
    if (!m_identity_dialog) {
        m_identity_dialog = new IdentityDialog(m_identity, this);
        m_identity_dialog->setObjectName(QStringLiteral("identity_dialog"));
        connect(m_identity_dialog, &IdentityDialog::saved, this, &MainWindow::identity_saved);
    }
    m_identity_dialog->load();
    m_identity_dialog->open();
}

void MainWindow::identity_saved()
{
    for (IdentityNotice *notice : std::as_const(m_identity_notices))
        notice->refresh();
    m_rgpd_name->setText(m_identity.identity().first_name);
    m_tracking->refresh();
}

void MainWindow::save_rgpd_request()
{
    const QString url = m_rgpd_url->text();
    if (url.trimmed().isEmpty()) {
        show_status(TrackingMessages::MISSING_URL);
        return;
    }
    const bool generate = m_rgpd_out->toPlainText().trimmed().isEmpty();
    const QString letter = generate ? rgpd_letter() : m_rgpd_out->toPlainText();
    SavedRequest saved;
    try {
        saved = m_tracker.save({url, m_rgpd_email->text(), site_of(url), m_rgpd_data->toPlainText(),
                                m_req.subject(), letter});
    } catch (const std::exception &error) {
        show_status(TrackingMessages::failure(error));
        return;
    }
    if (generate)
        m_rgpd_out->setPlainText(letter);
    m_tracking->refresh();
    show_status(TrackingMessages::saved(saved));
}

void MainWindow::remember_email_source(const QString &email, const QString &url,
                                       const QString &domain)
{
    if (!m_email_sources.contains(email))
        m_email_sources.insert(email, {email, url, domain});
}

void MainWindow::save_group_requests(const QStringList &emails)
{
    int created = 0;
    int kept = 0;
    try {
        // Addresses not found in this run are known from earlier ones, with a stored source.
        QStringList earlier;
        for (const QString &email : emails) {
            if (!m_email_sources.contains(email))
                earlier.append(email);
        }
        QHash<QString, CollectedSource> stored;
        if (!earlier.isEmpty()) {
            for (const CollectedSource &source : m_db.collected_email_sources(earlier))
                stored.insert(source.value, source);
        }
        for (const QString &email : emails) {
            const CollectedSource source = m_email_sources.value(email, stored.value(email));
            const SavedRequest saved
                = m_tracker.save({source.url, email, source.domain, m_data_box->toPlainText(),
                                  m_subject->text(), m_body->toPlainText()});
            ++(saved.created ? created : kept);
        }
    } catch (const std::exception &error) {
        m_tracking->refresh();
        show_status(TrackingMessages::failure(error));
        return;
    }
    m_tracking->refresh();
    show_status(TrackingMessages::group_saved(created, kept));
}

void MainWindow::remind_late_requests()
{
    m_tracking->refresh();
    const QString reminder = TrackingSummary::late_reminder(m_tracking->late_count());
    if (!reminder.isEmpty())
        show_status(reminder);
}
