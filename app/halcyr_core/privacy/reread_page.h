#pragma once

#include "contacts/html_document.h"
#include "web/http_client.h"

#include <QString>

// A removal request's page as read again: what is matched against the terms (the whole of
// its content and its title, as the scan matched them), and, when none shows, whether the
// page is still the kind of page the evidence was found on. The absence of a term proves a
// removal only on the page itself; the first rule that holds says why it proves nothing:
//
// | Reason                                        | When                                      |
// |-----------------------------------------------|-------------------------------------------|
// | "vérification anti-robot (CAPTCHA)", "trop de | the result pages' rules (ResultPageOutcome) |
// | requêtes (HTTP n)", "accès refusé (HTTP n)",  | for an anti-robot check, a rate limit, a  |
// | "erreur HTTP n", "mur de consentement"        | refusal, an error or a consent host       |
// | "réponse HTTP n"                              | any other status than 200                 |
// | "page de connexion"                           | a password field                          |
// | "mur de consentement"                         | a form or dialog about consent or cookies |
// |                                               | with few words outside it on the page     |
// | "la page redirige vers {final URL}"           | redirected to another path                |
// | "page sans texte lisible"                     | no text                                   |
// | "page construite par JavaScript"              | the result pages' JavaScript shell rule   |
// | "page d'erreur servie comme une page normale" | the title or first <h1> says introuvable, |
// |                                               | not found, n'existe pas or 404            |
// | "page vidée de son contenu"                   | under a fifth of the text it had when the |
// |                                               | evidence was found                        |
class RereadPage
{
public:
    RereadPage(const QString &url, const HttpResponse &response);

    const QString &content() const { return m_content; }
    const QString &title() const { return m_title; }

    // Why the page, showing none of the terms, does not show they were removed; empty when
    // it does. `text_length_then`: HtmlDocument::text_length() when the evidence was found,
    // 0 when unknown (then the length is not compared).
    QString doubt(qsizetype text_length_then) const;

    // Fewer words than this outside a consent form or dialog make the page a consent wall.
    static constexpr int CONSENT_WALL_OTHER_WORDS = 40;

private:
    bool is_consent_wall() const;
    bool is_error_page() const;
    bool is_redirected_elsewhere() const;

    QString m_url;
    HttpResponse m_response;
    HtmlDocument m_document;
    QString m_content;
    QString m_title;
};
