#include "archive/warc_digest.h"

#include <QCryptographicHash>

QByteArray warc_digest::base32(const QByteArray &bytes)
{
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | static_cast<quint8>(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.append(ALPHABET[(buffer >> bits) & 0x1f]);
        }
    }
    if (bits > 0)
        out.append(ALPHABET[(buffer << (5 - bits)) & 0x1f]);
    while (out.size() % 8 != 0)
        out.append('=');
    return out;
}

QByteArray warc_digest::sha256_label(const QByteArray &data)
{
    return "sha256:" + base32(QCryptographicHash::hash(data, QCryptographicHash::Sha256));
}
