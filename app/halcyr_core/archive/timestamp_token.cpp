#include "archive/timestamp_token.h"

#include <QString>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace {

template<typename T, void (*Free)(T *)>
struct Freer
{
    void operator()(T *p) const { Free(p); }
};
template<typename T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

using Request = Owned<TS_REQ, TS_REQ_free>;
using Reply = Owned<TS_RESP, TS_RESP_free>;
using VerifyContext = Owned<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;

[[noreturn]] void fail(const QString &reason)
{
    throw TimestampError(reason.toStdString());
}

// OpenSSL's last error, cleared.
QString openssl_error()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("erreur inconnue");
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

Request make_request(const QByteArray &sha256, quint64 nonce)
{
    if (sha256.size() != 32)
        fail(QStringLiteral("empreinte SHA-256 de %1 octets").arg(sha256.size()));
    Request request(TS_REQ_new());
    Owned<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free> imprint(TS_MSG_IMPRINT_new());
    Owned<X509_ALGOR, X509_ALGOR_free> algorithm(X509_ALGOR_new());
    Owned<ASN1_INTEGER, ASN1_INTEGER_free> number(ASN1_INTEGER_new());
    if (!request || !imprint || !algorithm || !number
        || !X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr)
        || !TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get())
        || !TS_MSG_IMPRINT_set_msg(
            imprint.get(),
            reinterpret_cast<unsigned char *>(const_cast<char *>(sha256.constData())),
            static_cast<int>(sha256.size()))
        || !TS_REQ_set_version(request.get(), 1)
        || !TS_REQ_set_msg_imprint(request.get(), imprint.get())
        || !ASN1_INTEGER_set_uint64(number.get(), nonce)
        || !TS_REQ_set_nonce(request.get(), number.get()) || !TS_REQ_set_cert_req(request.get(), 1))
        fail(QStringLiteral("requête d'horodatage impossible : %1").arg(openssl_error()));
    return request;
}

QString status_text(TS_STATUS_INFO *info)
{
    QString text;
    if (const STACK_OF(ASN1_UTF8STRING) *lines = TS_STATUS_INFO_get0_text(info)) {
        for (int i = 0; i < sk_ASN1_UTF8STRING_num(lines); ++i) {
            const ASN1_UTF8STRING *line = sk_ASN1_UTF8STRING_value(lines, i);
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += QString::fromUtf8(reinterpret_cast<const char *>(ASN1_STRING_get0_data(line)),
                                      ASN1_STRING_length(line));
        }
    }
    return text;
}

QDateTime token_time(TS_RESP *reply)
{
    const ASN1_GENERALIZEDTIME *time = TS_TST_INFO_get_time(TS_RESP_get_tst_info(reply));
    tm fields {};
    if (!time || !ASN1_TIME_to_tm(time, &fields))
        fail(QStringLiteral("date du jeton illisible"));
    return QDateTime(QDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
                     QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), Qt::UTC);
}

} // namespace

QByteArray timestamp_token::query(const QByteArray &sha256, quint64 nonce)
{
    const Request request = make_request(sha256, nonce);
    unsigned char *der = nullptr;
    const int size = i2d_TS_REQ(request.get(), &der);
    if (size <= 0)
        fail(QStringLiteral("requête d'horodatage impossible : %1").arg(openssl_error()));
    QByteArray out(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    return out;
}

QDateTime timestamp_token::check(const QByteArray &reply_der, const QByteArray &sha256,
                                 quint64 nonce)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(reply_der.constData());
    Reply reply(d2i_TS_RESP(nullptr, &bytes, static_cast<long>(reply_der.size())));
    if (!reply
        || bytes
            != reinterpret_cast<const unsigned char *>(reply_der.constData()) + reply_der.size()) {
        ERR_clear_error();
        fail(QStringLiteral("réponse illisible"));
    }
    TS_STATUS_INFO *info = TS_RESP_get_status_info(reply.get());
    const long status = ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(info));
    if (status != TS_STATUS_GRANTED && status != TS_STATUS_GRANTED_WITH_MODS) {
        const QString text = status_text(info);
        fail(text.isEmpty() ? QStringLiteral("refus du service (statut %1)").arg(status)
                            : QStringLiteral("refus du service (%1)").arg(text));
    }
    PKCS7 *token = TS_RESP_get_token(reply.get());
    if (!token || !PKCS7_type_is_signed(token) || !token->d.sign)
        fail(QStringLiteral("jeton absent de la réponse"));

    const Request request = make_request(sha256, nonce);
    // The request gives the imprint and the nonce to compare, and their checks.
    VerifyContext context(TS_REQ_to_TS_VERIFY_CTX(request.get(), nullptr));
    X509_STORE *store = X509_STORE_new();
    if (!context || !store)
        fail(QStringLiteral("vérification impossible : %1").arg(openssl_error()));
    TS_VERIFY_CTX_set_store(context.get(), store);
    // The certificate the token carries is the one its signature is checked against.
    const STACK_OF(X509) *certificates = token->d.sign->cert;
    if (sk_X509_num(certificates) == 0)
        fail(QStringLiteral("certificat du service absent du jeton"));
    for (int i = 0; i < sk_X509_num(certificates); ++i)
        X509_STORE_add_cert(store, sk_X509_value(certificates, i));
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
    TS_VERIFY_CTX_add_flags(context.get(), TS_VFY_SIGNATURE);
    if (TS_RESP_verify_response(context.get(), reply.get()) != 1)
        fail(QStringLiteral("jeton non valide : %1").arg(openssl_error()));
    return token_time(reply.get());
}
