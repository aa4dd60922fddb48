#pragma once

#include "archive/archived_record.h"

#include <QList>
#include <QString>

// Copies pages' records out of the archive into one .warc.gz: a warcinfo record of its own,
// then each page's response and request members byte for byte, so that their digests and
// ids stay those of the archive. A record met twice is copied once; each is checked to be
// the one meant (by its record id, or without one by its payload's SHA-256).
namespace warc_export {

// Writes `path` (replacing it) and gives the number of pages copied. Throws ArchiveError when
// a record cannot be read back or the file cannot be written; nothing is left at `path` then.
int write(const QString &path, const QList<ArchivedRecord> &records);

} // namespace warc_export
