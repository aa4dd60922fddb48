#pragma once

// A time-stamping service (RFC 3161) on loopback, for tests: each POST to /tsa is answered
// by `openssl ts -reply`, signed with a key and a certificate made at start-up
// (extendedKeyUsage=critical,timeStamping), in the way `answer` says. Needs the openssl
// command; `ready()` is false without it.
//
//     TimestampAuthority tsa;
//     auto http = CurlHttpClient::loopback(tsa.port());
//     TimestampService("https://horodatage.test/tsa", http).stamp(record);

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class TimestampAuthority
{
public:
    enum class Answer {
        Good, // a token for the query
        OtherDigest, // a token for the query with another digest (same nonce)
        Refusal, // status "rejection" with the text "politique inconnue"
        Garbage, // bytes that are no reply
    };

    TimestampAuthority()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() || !m_dir.isValid())
            return;
        write(QStringLiteral("serial"), "01\n");
        write(QStringLiteral("tsa.cnf"),
              "[ tsa ]\ndefault_tsa = tsa_config\n[ tsa_config ]\n"
              "serial = "
                  + path(QStringLiteral("serial")).toUtf8()
                  + "\ncrypto_device = builtin\nsigner_digest = sha256\n"
                    "default_policy = 1.2.3.4.1\ndigests = sha256\naccuracy = secs:1\n"
                    "ordering = yes\ntsa_name = no\ness_cert_id_chain = no\n"
                    "ess_cert_id_alg = sha256\n");
        if (!openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), path(QStringLiteral("key.pem")),
                      QStringLiteral("-out"), certificate(), QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-subj"),
                      QStringLiteral("/CN=Horodatage de test"), QStringLiteral("-addext"),
                      QStringLiteral("extendedKeyUsage=critical,timeStamping")}))
            return;
        m_server.Post("/tsa", [this](const httplib::Request &request, httplib::Response &response) {
            ++m_requests;
            const QByteArray body = reply(QByteArray::fromStdString(request.body));
            response.set_content(body.toStdString(), "application/timestamp-reply");
        });
        const int port = m_server.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return;
        m_port = static_cast<quint16>(port);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TimestampAuthority()
    {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    TimestampAuthority(const TimestampAuthority &) = delete;
    TimestampAuthority &operator=(const TimestampAuthority &) = delete;

    bool ready() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // The service's certificate (PEM), for `openssl ts -verify -CAfile`.
    QString certificate() const { return path(QStringLiteral("cert.pem")); }
    int requests() const { return m_requests; }

    void answer(Answer answer) { m_answer = answer; }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    bool openssl(const QStringList &arguments) const
    {
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QByteArray reply(QByteArray query)
    {
        switch (m_answer.load()) {
        case Answer::Garbage:
            return "ceci n'est pas une réponse";
        case Answer::Refusal:
            // TimeStampResp { PKIStatusInfo { rejection, { "politique inconnue" } } }
            return QByteArray::fromHex("301b301902010230140c12") + "politique inconnue";
        case Answer::OtherDigest: {
            // The imprint is the only run of 32 bytes after the SHA-256 algorithm's OID
            // and its NULL, as "04 20 {digest}".
            const qsizetype at = query.indexOf(QByteArray::fromHex("05000420"));
            if (at >= 0)
                for (int i = 0; i < 32; ++i)
                    query[at + 4 + i] = static_cast<char>(query[at + 4 + i] ^ 0x5a);
            break;
        }
        case Answer::Good:
            break;
        }
        const std::lock_guard lock(m_mutex);
        write(QStringLiteral("query.tsq"), query);
        QFile::remove(path(QStringLiteral("reply.tsr")));
        if (!openssl({QStringLiteral("ts"), QStringLiteral("-reply"), QStringLiteral("-config"),
                      path(QStringLiteral("tsa.cnf")), QStringLiteral("-queryfile"),
                      path(QStringLiteral("query.tsq")), QStringLiteral("-signer"), certificate(),
                      QStringLiteral("-inkey"), path(QStringLiteral("key.pem")),
                      QStringLiteral("-out"), path(QStringLiteral("reply.tsr"))}))
            return {};
        QFile file(path(QStringLiteral("reply.tsr")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    httplib::Server m_server;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::atomic<Answer> m_answer {Answer::Good};
    std::atomic_int m_requests {0};
};
