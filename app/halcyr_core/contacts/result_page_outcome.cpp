#include "contacts/result_page_outcome.h"

#include <QUrl>

#include <algorithm>

namespace {

bool holds_any(const QString &text, std::initializer_list<const char *> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&](const char *needle) {
        return text.contains(QLatin1String(needle), Qt::CaseInsensitive);
    });
}

bool holds_any(const QStringList &texts, std::initializer_list<const char *> needles)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString &text) { return holds_any(text, needles); });
}

bool is_consent_host(const QString &url)
{
    return QUrl(url).host().toLower().startsWith(QLatin1String("consent."));
}

bool is_captcha(const ResultPageOutcome::Page &page)
{
    const QString path = QUrl(page.final_url).path();
    if (path.startsWith(QLatin1String("/sorry")) || path.contains(QLatin1String("/captcha")))
        return true;
    const PageStructure &structure = page.structure;
    const auto markers = {"captcha", "challenge", "anomaly"};
    return holds_any(structure.ids_and_classes, markers)
        || holds_any(structure.form_actions, markers)
        || holds_any(structure.scripts, {"cf-chl", "cf_chl"});
}

} // namespace

ResultPageOutcome ResultPageOutcome::unreachable(HttpFailure failure)
{
    return {Kind::Unreachable, 0, failure, 0};
}

ResultPageOutcome ResultPageOutcome::of(const Page &page)
{
    const auto outcome = [&page](Kind kind) {
        return ResultPageOutcome(kind, page.status, HttpFailure::Other, page.organic_links);
    };
    const int status = page.status;
    if (is_captcha(page))
        return outcome(Kind::Captcha);
    if (status == 429 || (status == 503 && !page.retry_after.isEmpty()))
        return outcome(Kind::RateLimited);
    if (status == 401 || status == 403 || status == 451)
        return outcome(Kind::Refused);
    if (status >= 400)
        return outcome(Kind::Error);
    if (is_consent_host(page.final_url)
        || std::any_of(page.structure.form_actions.begin(), page.structure.form_actions.end(),
                       is_consent_host))
        return outcome(Kind::Consent);
    if (page.organic_links > 0)
        return outcome(Kind::Results);
    const PageStructure &structure = page.structure;
    if (structure.noscripts > 0 || (structure.anchors < 3 && !structure.scripts.isEmpty()))
        return outcome(Kind::JavaScript);
    return outcome(Kind::Empty);
}

ResultPageOutcome ResultPageOutcome::of_source(Kind kind, int status, int links, QString reason)
{
    ResultPageOutcome outcome(kind, status, HttpFailure::Other, links);
    outcome.m_reason = std::move(reason);
    return outcome;
}

QString ResultPageOutcome::short_word() const
{
    if (!m_reason.isEmpty())
        return m_reason;
    switch (m_kind) {
    case Kind::Unreachable:
        return QStringLiteral("injoignable");
    case Kind::Captcha:
        return QStringLiteral("CAPTCHA");
    case Kind::RateLimited:
    case Kind::Refused:
    case Kind::Error:
        return QStringLiteral("HTTP %1").arg(m_status);
    case Kind::Consent:
        return QStringLiteral("consentement");
    case Kind::Results:
        return QStringLiteral("OK");
    case Kind::JavaScript:
        return QStringLiteral("JavaScript");
    case Kind::Empty:
        break;
    }
    return QStringLiteral("aucun résultat");
}
