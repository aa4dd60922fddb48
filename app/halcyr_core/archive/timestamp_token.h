#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

#include <stdexcept>

// A timestamp that was refused, or a token that does not hold; the message says why, in
// French.
class TimestampError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// RFC 3161 time-stamp queries and the check of their replies, through OpenSSL's TS
// interface. The imprint is a SHA-256 digest (32 bytes).
namespace timestamp_token {

// The DER TimeStampReq of `sha256` with `nonce`, the TSA's certificate asked for.
QByteArray query(const QByteArray &sha256, quint64 nonce);

// Checks the DER TimeStampResp `reply` to that query: status granted, the same imprint and
// nonce, and a signature valid against the certificate the token carries (which must be
// for time stamping). Gives the token's time (UTC). Throws TimestampError.
QDateTime check(const QByteArray &reply, const QByteArray &sha256, quint64 nonce);

} // namespace timestamp_token
