#pragma once

// A WARC reader of the tests' own, sharing no code with the archive it checks: it inflates
// every gzip member with zlib, parses each record's header lines and block, and recomputes
// the digests from the base32 it decodes.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMap>
#include <QtTest>

#include <zlib.h>

struct TestWarcRecord
{
    qint64 offset = 0; // of its gzip member in the file
    QByteArray version;
    QMap<QByteArray, QByteArray> fields;
    QByteArray block;
    QByteArray http_head; // application/http only: up to the empty line
    QByteArray payload;

    QByteArray operator[](const QByteArray &name) const { return fields.value(name); }
};

namespace warc_test {

inline QByteArray base32_decode(const QByteArray &text)
{
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const qsizetype value = alphabet.indexOf(c);
        if (value < 0)
            return {};
        buffer = (buffer << 5) | static_cast<quint32>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// Whether `label` ("sha256:BASE32") is the SHA-256 of `data`.
inline bool digest_matches(const QByteArray &label, const QByteArray &data)
{
    if (!label.startsWith("sha256:"))
        return false;
    return base32_decode(label.mid(7))
        == QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// The gzip members of `bytes`, each with its offset; fails the test on a broken member.
inline QList<QPair<qint64, QByteArray>> members(const QByteArray &bytes)
{
    QList<QPair<qint64, QByteArray>> out;
    qint64 at = 0;
    while (at < bytes.size()) {
        z_stream stream {};
        if (inflateInit2(&stream, 31) != Z_OK)
            qFatal("inflateInit2");
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + at));
        stream.avail_in = static_cast<uInt>(bytes.size() - at);
        QByteArray data;
        char chunk[16384];
        int code = Z_OK;
        while (code == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef *>(chunk);
            stream.avail_out = sizeof chunk;
            code = inflate(&stream, Z_NO_FLUSH);
            data.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        }
        const qint64 used = static_cast<qint64>(stream.total_in);
        inflateEnd(&stream);
        if (code != Z_STREAM_END) {
            qWarning("broken gzip member at %lld", static_cast<long long>(at));
            return {};
        }
        out.append({at, data});
        at += used;
    }
    return out;
}

// Parses one record; an empty version tells it is broken.
inline TestWarcRecord parse(qint64 offset, const QByteArray &data)
{
    TestWarcRecord record;
    record.offset = offset;
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return record;
    const QList<QByteArray> lines = data.left(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return record;
        record.fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    bool number = false;
    const qint64 length = record["Content-Length"].toLongLong(&number);
    if (!number || end + 4 + length + 4 != data.size() || data.mid(end + 4 + length) != "\r\n\r\n")
        return record;
    record.block = data.mid(end + 4, length);
    if (record["Content-Type"].startsWith("application/http")) {
        const qsizetype head_end = record.block.indexOf("\r\n\r\n");
        if (head_end < 0)
            return record;
        record.http_head = record.block.left(head_end + 4);
        record.payload = record.block.mid(head_end + 4);
    }
    record.version = lines[0].trimmed();
    return record;
}

inline QList<TestWarcRecord> read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<TestWarcRecord> records;
    for (const auto &[offset, data] : members(file.readAll()))
        records.append(parse(offset, data));
    return records;
}

} // namespace warc_test
