#include "privacy/removal_verification.h"

#include "privacy/reread_page.h"

#include <QSet>

namespace {

QString day_text(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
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
                                                     const QDate &today, qsizetype text_length_then)
{
    if (response.status == 404 || response.status == 410)
        return {Kind::Gone, url, today, QString()};

    const RereadPage page(url, response);
    if (response.status < 400) {
        for (const TermForms &term : forms) {
            if (const auto match = term.find_on_page(page.content(), page.title()))
                return {Kind::StillThere, url, today, match->matched_text};
        }
    }
    if (const QString reason = page.doubt(text_length_then); !reason.isEmpty())
        return {Kind::Unreadable, url, today, reason};
    return {Kind::Removed, url, today, QString()};
}

RemovalVerification RemovalVerification::confirmed_by(const RemovalVerification &browser) const
{
    if (browser.kind() == m_kind)
        return *this;
    return {Kind::Unreadable, m_url, m_day,
            QStringLiteral("la page répond différemment à ce programme et à un navigateur")};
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
    return m_kind == Kind::StillThere ? EvidenceUpdate::MarkShown : EvidenceUpdate::MarkUnreachable;
}

void RemovalVerification::apply_to(EvidenceStore &evidence) const
{
    switch (evidence_update()) {
    case EvidenceUpdate::MarkAbsent:
        evidence.mark_url_absent(m_url);
        break;
    case EvidenceUpdate::MarkShown:
        evidence.mark_url_shown(m_url);
        break;
    case EvidenceUpdate::MarkUnreachable:
        for (const EvidenceRow &row : evidence.of_url(m_url))
            evidence.mark_unreachable(row.query, m_url);
        break;
    }
}
