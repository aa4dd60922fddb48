#pragma once

#include <QByteArray>

// Digests as WARC headers write them: "sha256:" and the SHA-256 in base32 (RFC 4648,
// upper case, padded).
namespace warc_digest {

QByteArray base32(const QByteArray &bytes);
QByteArray sha256_label(const QByteArray &data);

} // namespace warc_digest
