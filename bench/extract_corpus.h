#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Synthetic web pages for the extraction benchmark, the same on every run: French prose,
// navigation and footer links, tables, inline style, script and JSON, a small data: URI
// image, comments, and contact blocks (e-mails in text and in mailto: links, phone numbers
// in several spellings and in tel: links, postal addresses over one or two paragraphs).
struct CorpusPage
{
    QString name; // e.g. "page-0200k-1.html"
    QString html;
    qsizetype bytes; // UTF-8 size of `html`
};

// A page of about `target_bytes` bytes of UTF-8 (never less), from `seed`.
CorpusPage generate_page(qsizetype target_bytes, quint32 seed);

// The standard corpus: several pages of each size from 10 KB to 2 MB.
QList<CorpusPage> generate_corpus();
