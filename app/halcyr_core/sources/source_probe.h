#pragma once

#include "sources/api_answer.h"
#include "sources/api_source.h"
#include "web/http_client.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Tries a search source with one request for the query "test", off the owner's thread, and
// says what it gave in the words of the sources dialog.
class SourceProbe : public QObject
{
    Q_OBJECT

public:
    static inline const QString QUERY = QStringLiteral("test");

    // How the request goes out: the scan's client (and so its address policy), headers and
    // time-out.
    struct Transport
    {
        std::shared_ptr<HttpClient> http;
        HttpHeaders headers;
        int timeout_seconds = 5;
    };
    using Done = std::function<void(const ApiAnswer &)>;

    explicit SourceProbe(Transport transport, QObject *parent = nullptr);
    // Cancels the requests in flight and waits for them; nothing is reported afterwards.
    ~SourceProbe() override;

    // Sends the request on a pool thread; `done` runs later on the owner's thread.
    void probe(std::shared_ptr<const ApiSource> source, Done done);

    // "✅ {source} : {n} résultat(s)." (with " {r} requête(s) restante(s)." when the source
    // says so) or "⛔ {source} : {reason}.".
    static QString verdict(const QString &source, const ApiAnswer &answer);

private:
    Transport m_transport;
    std::atomic_bool m_cancel {false};
    // Last member, so destroyed first: its threads never outlive what they read.
    QThreadPool m_pool;
};
