#include "privacy/removal_verification.h"

#include "contacts/html_document.h"
#include "contacts/result_page_outcome.h"
#include "exposure/page_title.h"

#include <QSet>

namespace {

QString day_text(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// Why a page that answered cannot be trusted to show what the site publishes; empty when
// it can.
QString unread_reason(const ResultPageOutcome &outcome)
{
    using Kind = ResultPageOutcome::Kind;
    switch (outcome.kind()) {
    case Kind::Captcha:
        return QStringLiteral("vérification anti-robot (CAPTCHA)");
    case Kind::RateLimited:
        return QStringLiteral("trop de requêtes (HTTP %1)").arg(outcome.status());
    case Kind::Refused:
        return QStringLiteral("accès refusé (HTTP %1)").arg(outcome.status());
    case Kind::Error:
        return QStringLiteral("erreur HTTP %1").arg(outcome.status());
    case Kind::Consent:
        return QStringLiteral("page de consentement");
    case Kind::Unreachable:
    case Kind::Results:
    case Kind::JavaScript:
    case Kind::Empty:
        break;
    }
    return QString();
}

} // namespace

QList<TermForms> RemovalVerification::forms_for(const QList<EvidenceRow> &evidence,
                                                const UserIdentity &identity)
{
    QStringList terms;
    for (const EvidenceRow &row : evidence)
        terms << row.query.trimmed();
    if (terms.isEmpty())
        terms << identity.email.trimmed() << identity.full_name();
    QList<TermForms> forms;
    QSet<QString> seen;
    for (const QString &term : std::as_const(terms)) {
        if (!term.isEmpty() && !seen.contains(term)) {
            seen.insert(term);
            forms.append(TermForms(term));
        }
    }
    return forms;
}

RemovalVerification RemovalVerification::of_response(const QString &url,
                                                     const HttpResponse &response,
                                                     const QList<TermForms> &forms,
                                                     const QDate &today)
{
    if (response.status == 404 || response.status == 410)
        return {Kind::Gone, url, today, QString()};

    const HtmlDocument document(response.body, true);
    const QString text = document.text();
    if (response.status < 400) {
        const QString title = HtmlDocument(title_markup(response.body)).text();
        for (const TermForms &term : forms) {
            if (const auto match = term.find_on_page(text, title))
                return {Kind::StillThere, url, today, match->matched_text};
        }
    }
    const ResultPageOutcome outcome
        = ResultPageOutcome::of({response.final_url.isEmpty() ? url : response.final_url,
                                 response.status, response.retry_after, document.structure(), 0});
    if (const QString reason = unread_reason(outcome); !reason.isEmpty())
        return {Kind::Unreadable, url, today, reason};
    if (text.trimmed().isEmpty())
        return {Kind::Unreadable, url, today, QStringLiteral("page sans texte lisible")};
    return {Kind::Removed, url, today, QString()};
}

RemovalVerification RemovalVerification::of_failure(const QString &url, const HttpError &error,
                                                    const QDate &today)
{
    return {Kind::Unreadable, url, today, describe(error.kind())};
}

RemovalVerification::RemovalVerification(Kind kind, const QString &url, const QDate &day,
                                         const QString &detail)
    : m_kind(kind), m_url(url), m_day(day)
{
    if (kind == Kind::StillThere)
        m_matched_text = detail;
    else if (kind == Kind::Unreadable)
        m_reason = detail;
}

QString RemovalVerification::status_text() const
{
    switch (m_kind) {
    case Kind::Removed:
        return QStringLiteral("✅ Vérifié le %1 : votre identifiant n'apparaît plus sur %2.")
            .arg(day_text(m_day), m_url);
    case Kind::Gone:
        return QStringLiteral("✅ Vérifié le %1 : la page %2 n'existe plus.")
            .arg(day_text(m_day), m_url);
    case Kind::StillThere:
        return QStringLiteral("⚠ Vérifié le %1 : votre identifiant apparaît toujours sur %2.")
            .arg(day_text(m_day), m_url);
    case Kind::Unreadable:
        break;
    }
    return QStringLiteral("⚠ Vérification impossible pour %1 : %2.").arg(m_url, m_reason);
}

QString RemovalVerification::note() const
{
    return day_text(m_day) + QStringLiteral(" : ") + status_text();
}

RemovalVerification::EvidenceUpdate RemovalVerification::evidence_update() const
{
    if (resolves_request())
        return EvidenceUpdate::MarkAbsent;
    return m_kind == Kind::StillThere ? EvidenceUpdate::TouchChecked : EvidenceUpdate::None;
}
