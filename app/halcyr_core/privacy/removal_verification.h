#pragma once

#include "exposure/evidence_row.h"
#include "exposure/evidence_store.h"
#include "exposure/term_forms.h"
#include "privacy/user_identity.h"
#include "web/http_client.h"

#include <QDate>
#include <QList>
#include <QString>

// What reading a removal request's page again showed, and what it changes. Built off the
// GUI thread from the re-read, applied on it (RemovalTracker::record_verification). The
// page's whole content is matched (RereadPage), and a page that seems gone or removed counts
// so only when a read that looks like a browser's says the same (`confirmed_by`).
//
// | Kind       | When                                                       | Changes        |
// |------------|------------------------------------------------------------|----------------|
// | Gone       | status 404 or 410                                          | request        |
// |            |                                                            | "supprimée",   |
// | Removed    | status 200, none of the forms on the page, and nothing     | evidence of    |
// |            | that makes its absence prove nothing (RereadPage::doubt)   | the URL        |
// |            |                                                            | "absente"      |
// | StillThere | a page with a status below 400 shows one of the forms      | last_checked;  |
// |            |                                                            | "réapparue"    |
// |            |                                                            | where it was   |
// |            |                                                            | "absente"      |
// | Unreadable | no response, or a page whose absence of the forms proves   | evidence of    |
// |            | nothing; a browser's read that disagrees                   | the URL        |
// |            |                                                            | "injoignable"  |
// |            |                                                            | where it was   |
// |            |                                                            | "présente" or  |
// |            |                                                            | "réapparue"    |
// Every kind adds a dated line to the request's notes.
class RemovalVerification
{
public:
    enum class Kind { Removed, Gone, StillThere, Unreadable };
    enum class EvidenceUpdate { MarkAbsent, MarkShown, MarkUnreachable };

    // The forms looked for on the page: those of the terms of the URL's evidence, or, when
    // it has none, those of the identity's e-mail and full name (the blank ones left out).
    static QList<TermForms> forms_for(const QList<EvidenceRow> &evidence,
                                      const UserIdentity &identity);

    // `text_length_then`: the page's text length when its evidence was found, 0 when unknown.
    static RemovalVerification of_response(const QString &url, const HttpResponse &response,
                                           const QList<TermForms> &forms, const QDate &today,
                                           qsizetype text_length_then = 0);
    static RemovalVerification of_failure(const QString &url, const HttpError &error,
                                          const QDate &today);

    // This verification (Gone or Removed) once a browser-like read of the page gave
    // `browser`: itself when `browser` is of the same kind, otherwise Unreadable, "la page
    // répond différemment à ce programme et à un navigateur".
    RemovalVerification confirmed_by(const RemovalVerification &browser) const;

    Kind kind() const { return m_kind; }
    const QString &url() const { return m_url; }
    // The day the page was read.
    const QDate &day() const { return m_day; }
    // The form found (StillThere), empty otherwise.
    const QString &matched_text() const { return m_matched_text; }
    // Why the page could not be read (Unreadable), empty otherwise.
    const QString &reason() const { return m_reason; }

    // The status-bar text: "✅ Vérifié le …", "⚠ Vérifié le …" or "⚠ Vérification
    // impossible pour {url} : {reason}."
    QString status_text() const;
    // "{dd/mm/yyyy} : {status text}", the line added to the request's notes.
    QString note() const;
    // Removed and Gone set the request to "supprimée".
    bool resolves_request() const { return m_kind == Kind::Removed || m_kind == Kind::Gone; }
    EvidenceUpdate evidence_update() const;
    // Writes evidence_update() on the URL's evidence.
    void apply_to(EvidenceStore &evidence) const;

private:
    RemovalVerification(Kind kind, const QString &url, const QDate &day, const QString &detail);

    Kind m_kind;
    QString m_url;
    QDate m_day;
    QString m_matched_text;
    QString m_reason;
};
