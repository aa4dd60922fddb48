#include "privacy/reread_page.h"

#include "contacts/result_page_outcome.h"
#include "exposure/page_title.h"
#include "text/contains_any.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

qsizetype word_count(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    qsizetype words = 0;
    for (auto match = word.globalMatch(text); match.hasNext(); match.next())
        ++words;
    return words;
}

// The reason the result pages' rules give for an answer that is not the site's page.
QString outcome_reason(const ResultPageOutcome &outcome)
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
        return QStringLiteral("mur de consentement");
    case Kind::Unreachable:
    case Kind::Results:
    case Kind::JavaScript:
    case Kind::Empty:
        break;
    }
    return QString();
}

QString path_of(const QString &url)
{
    const QString path = QUrl(url).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace

RereadPage::RereadPage(const QString &url, const HttpResponse &response)
    : m_url(url),
      m_response(response),
      m_document(response.body, true),
      m_content(m_document.content()),
      m_title(HtmlDocument(title_markup(response.body)).content())
{
}

QString RereadPage::doubt(qsizetype text_length_then) const
{
    const QString final_url = m_response.final_url.isEmpty() ? m_url : m_response.final_url;
    const ResultPageOutcome outcome = ResultPageOutcome::of(
        {final_url, m_response.status, m_response.retry_after, m_document.structure(), 0});
    if (QString reason = outcome_reason(outcome); !reason.isEmpty())
        return reason;
    if (m_response.status != 200)
        return QStringLiteral("réponse HTTP %1").arg(m_response.status);
    if (m_document.structure().password_fields > 0)
        return QStringLiteral("page de connexion");
    if (is_consent_wall())
        return QStringLiteral("mur de consentement");
    if (is_redirected_elsewhere())
        return QStringLiteral("la page redirige vers %1").arg(m_response.final_url);
    const qsizetype length = m_document.text_length();
    if (length == 0)
        return QStringLiteral("page sans texte lisible");
    if (outcome.kind() == ResultPageOutcome::Kind::JavaScript)
        return QStringLiteral("page construite par JavaScript");
    if (is_error_page())
        return QStringLiteral("page d'erreur servie comme une page normale");
    if (text_length_then > 0 && length * 5 < text_length_then)
        return QStringLiteral("page vidée de son contenu");
    return QString();
}

bool RereadPage::is_consent_wall() const
{
    static const QStringList words
        = {QStringLiteral("consent"), QStringLiteral("cookie"), QStringLiteral("accepter")};
    qsizetype inside = 0;
    bool found = false;
    for (const PageStructure::Block &block : m_document.structure().blocks) {
        if (contains_any(block.marks.toLower(), words)
            || contains_any(block.text.toLower(), words)) {
            found = true;
            inside += word_count(block.text);
        }
    }
    return found && word_count(m_document.text()) - inside < CONSENT_WALL_OTHER_WORDS;
}

bool RereadPage::is_error_page() const
{
    static const QRegularExpression not_found(
        QStringLiteral("introuvable|not\\s+found|n['’]\\s*existe\\s+pas|(?<!\\d)404(?!\\d)"),
        QRegularExpression::CaseInsensitiveOption);
    return not_found.match(m_title).hasMatch()
        || not_found.match(m_document.structure().main_heading).hasMatch();
}

bool RereadPage::is_redirected_elsewhere() const
{
    return !m_response.final_url.isEmpty() && path_of(m_response.final_url) != path_of(m_url);
}
