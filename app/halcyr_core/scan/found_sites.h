#pragma once

#include "intelligence/evidence_site.h"
#include "intelligence/exposure_summary.h"
#include "intelligence/ranked_result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Workspace;

// What the analysis views read of the last search: the sites its scan found (the found
// pages and the site rows of the scan list, never a search engine), the found pages ranked,
// and the sites where the term was seen. Reads the database; GUI thread.
class FoundSites
{
public:
    explicit FoundSites(Workspace &context) : m_context(context) { }

    // The found pages' URLs, then the scan list's URLs that are no search engine's.
    QStringList site_urls() const;
    // Whether the scan found any page to rank.
    bool any_page() const;
    // The found pages ranked, those with evidence "présente" or "réapparue" for the term
    // first.
    QList<RankedResult> ranked(int limit) const;
    // The exposure index over `ranked`: nothing counted when no page was found.
    ExposureSummary exposure(const QList<RankedResult> &ranked) const;
    // One entry per site with evidence "présente" or "réapparue" for the term, the site seen
    // first first.
    QList<EvidenceSite> evidence_sites() const;

private:
    QSet<QString> evidence_urls() const;

    Workspace &m_context;
};
