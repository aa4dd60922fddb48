#pragma once

#include "web/wire_exchange.h"

#include <QString>

// A page that shows the searched term, as a scan (or a verification) read it.
struct FoundEvidence
{
    QString query; // the search term
    QString url;
    QString domain;
    QString kind; // TermForms::kind()
    QString matched_text;
    QString snippet;
    QString page_title;
    // The page's HtmlDocument::text_length() when it was read; 0 when unknown.
    qsizetype text_length = 0;
    // Where the term was seen: "page", or "extrait de {engine}" when only the engine's
    // extract of a page that could not be read showed it.
    QString seen_in = QStringLiteral("page");
    // The page as it went over the connection, for the web archive; empty when not read
    // through the HTTP client.
    WireExchange exchange {};
};
