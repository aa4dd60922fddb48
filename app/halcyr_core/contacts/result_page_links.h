#pragma once

#include "contacts/html_document.h"

#include <QList>
#include <QString>
#include <QStringList>

// One organic result of a result page: where it leads, and the title and extract the engine
// showed with it.
struct OrganicResult
{
    QString url;
    QString title;
    QString snippet;
};

// The organic links of a search-engine result page, read from its anchors' href values.
//
// An engine's redirect link gives its decoded target, kept only when that is an http or
// https URL (targets are not tested against the engine markers):
// - Google: "/url?q=…" or "/url?url=…", relative or absolute on a Google host;
// - Bing: "/ck/a?…u=a1{URL-safe base64 of the target}…", relative or on a Bing host;
// - Yahoo: a link on r.search.yahoo.com whose path holds "/RU={percent-encoded target}/";
// - DuckDuckGo: "/l/?uddg={percent-encoded target}", relative, absolute or
//   protocol-relative on a DuckDuckGo host.
// A direct link starting with "http" is kept unless its domain has an engine marker; any
// other link (relative, another engine link) is skipped.
class ResultPageLinks
{
public:
    static constexpr qsizetype MAX_LINKS = 5;

    // The link an anchor leads to, or an empty text when it is skipped. Throws
    // UnsplittableUrlError for a direct link whose domain cannot be split.
    static QString organic_target(const QString &href);

    // The targets of the hrefs, in order, keeping the first link of each domain, at most
    // MAX_LINKS; a link that cannot be split is skipped.
    static QStringList organic_links(const QStringList &hrefs);
    // The same selection over the page's anchors, each with its anchor's text as the title
    // and the text after it, cut to MAX_SNIPPET characters, as the snippet.
    static QList<OrganicResult> organic_results(const QList<PageAnchor> &anchors);

    static constexpr qsizetype MAX_SNIPPET = 300;
};
