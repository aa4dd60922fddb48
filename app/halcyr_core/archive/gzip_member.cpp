#include "archive/gzip_member.h"

#include "archive/archive_error.h"

#include <QIODevice>

#include <zlib.h>

#include <array>

namespace {

// windowBits 15 plus 16: a gzip wrapper instead of zlib's.
constexpr int GZIP_WINDOW = 15 + 16;
constexpr int CHUNK = 64 * 1024;

} // namespace

QByteArray gzip_member::compress(const QByteArray &data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        throw ArchiveError("compression de l'archive impossible (zlib)");
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int code = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (code != Z_STREAM_END)
        throw ArchiveError("compression de l'archive impossible (zlib)");
    out.truncate(written);
    return out;
}

gzip_member::Member gzip_member::read(QIODevice &device, qint64 offset, qint64 max_size)
{
    if (!device.seek(offset))
        throw ArchiveError("enregistrement introuvable dans l'archive");
    z_stream stream {};
    if (inflateInit2(&stream, GZIP_WINDOW) != Z_OK)
        throw ArchiveError("lecture de l'archive impossible (zlib)");
    struct End
    {
        z_stream &stream;
        ~End() { inflateEnd(&stream); }
    } end {stream};

    Member member;
    std::array<char, CHUNK> out {};
    int code = Z_OK;
    while (code != Z_STREAM_END) {
        const QByteArray input = device.read(CHUNK);
        if (input.isEmpty())
            throw ArchiveError("enregistrement tronqué dans l'archive");
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = static_cast<uInt>(input.size());
        while (stream.avail_in > 0 && code != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = CHUNK;
            code = inflate(&stream, Z_NO_FLUSH);
            if (code != Z_OK && code != Z_STREAM_END)
                throw ArchiveError("enregistrement illisible dans l'archive");
            member.data.append(out.data(), CHUNK - static_cast<qsizetype>(stream.avail_out));
            if (member.data.size() > max_size)
                throw ArchiveError("enregistrement trop volumineux dans l'archive");
        }
        member.stored.append(input.constData(), input.size() - stream.avail_in);
    }
    return member;
}
