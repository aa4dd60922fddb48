#pragma once

#include "contacts/html_document.h"
#include "web/http_client.h"

#include <QByteArray>
#include <QString>

// What a search-engine result page gave: the first rule that holds, in this order.
//
// | Kind        | When                                                                    |
// |-------------|-------------------------------------------------------------------------|
// | Unreachable | the GET failed at the transport level                                   |
// | Captcha     | the final path starts with "/sorry" or holds "/captcha"; an id, class or |
// |             | form action holds "captcha", "challenge" or "anomaly"; a script's source |
// |             | or text holds "cf-chl" or "cf_chl" (all case-insensitive but the path)   |
// | RateLimited | status 429, or 503 with a Retry-After header                            |
// | Refused     | status 401, 403 or 451                                                  |
// | Error       | any other status of 400 or more                                         |
// | Consent     | the final host, or the host a form posts to, starts with "consent."      |
// | Results     | at least one organic link                                               |
// | JavaScript  | a <noscript>, or fewer than 3 anchors and at least one <script>          |
// | Empty       | none of the above                                                       |
class ResultPageOutcome
{
public:
    enum class Kind {
        Unreachable,
        Captcha,
        RateLimited,
        Refused,
        Error,
        Consent,
        Results,
        JavaScript,
        Empty
    };

    struct Page
    {
        QString final_url;
        int status = 0;
        QByteArray retry_after;
        const PageStructure &structure;
        int organic_links = 0;
    };

    static ResultPageOutcome unreachable(HttpFailure failure);
    static ResultPageOutcome of(const Page &page);
    // The answer of a search source read as a result page: its kind, and the source's own
    // words for it ("clé refusée (HTTP 401)"…), empty for Results and Empty.
    static ResultPageOutcome of_source(Kind kind, int status, int links, QString reason);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; } // 0 when unreachable
    HttpFailure failure() const { return m_failure; } // meaningful when unreachable
    int links() const { return m_links; } // organic links of the page
    // A search source's words for its answer; empty for a result page and for a source's
    // results.
    const QString &reason() const { return m_reason; }

    // "injoignable", "CAPTCHA", "HTTP 429", "consentement", "OK", "JavaScript"..., or the
    // source's reason.
    QString short_word() const;
    // Whether the page's answer was read: its links, or the fact that it has none.
    bool is_read() const { return m_kind == Kind::Results || m_kind == Kind::Empty; }
    // Whether the engine should get no further request during the scan.
    bool suspends_engine() const
    {
        return m_kind == Kind::Captcha || m_kind == Kind::RateLimited || m_kind == Kind::Refused;
    }

private:
    ResultPageOutcome(Kind kind, int status, HttpFailure failure, int links)
        : m_kind(kind), m_status(status), m_failure(failure), m_links(links)
    {
    }

    Kind m_kind;
    int m_status;
    HttpFailure m_failure;
    int m_links;
    QString m_reason;
};
