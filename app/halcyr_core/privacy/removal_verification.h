#pragma once

#include "exposure/evidence_row.h"
#include "exposure/term_forms.h"
#include "privacy/user_identity.h"
#include "web/http_client.h"

#include <QDate>
#include <QList>
#include <QString>

// What reading a removal request's page again showed, and what it changes. Built off the
// GUI thread from the re-read, applied on it (RemovalTracker::record_verification).
//
// | Kind       | When                                                       | Changes        |
// |------------|------------------------------------------------------------|----------------|
// | Gone       | status 404 or 410                                          | request        |
// |            |                                                            | "supprimée",   |
// | Removed    | a page that was read (status below 400, no CAPTCHA, no     | evidence of    |
// |            | consent wall, some text) shows none of the forms           | the URL        |
// |            |                                                            | "absente"      |
// | StillThere | a page with a status below 400 shows one of the forms      | last_checked   |
// | Unreadable | no response, CAPTCHA, 429, 401/403/451, other errors,      | nothing        |
// |            | consent wall, or a page without any text                   |                |
// Every kind adds a dated line to the request's notes.
class RemovalVerification
{
public:
    enum class Kind { Removed, Gone, StillThere, Unreadable };
    enum class EvidenceUpdate { None, MarkAbsent, TouchChecked };

    // The forms looked for on the page: those of the terms of the URL's evidence, or, when
    // it has none, those of the identity's e-mail and full name (the blank ones left out).
    static QList<TermForms> forms_for(const QList<EvidenceRow> &evidence,
                                      const UserIdentity &identity);

    static RemovalVerification of_response(const QString &url, const HttpResponse &response,
                                           const QList<TermForms> &forms, const QDate &today);
    static RemovalVerification of_failure(const QString &url, const HttpError &error,
                                          const QDate &today);

    Kind kind() const { return m_kind; }
    const QString &url() const { return m_url; }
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

private:
    RemovalVerification(Kind kind, const QString &url, const QDate &day, const QString &detail);

    Kind m_kind;
    QString m_url;
    QDate m_day;
    QString m_matched_text;
    QString m_reason;
};
