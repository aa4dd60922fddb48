#pragma once

#include "exposure/evidence_counts.h"
#include "exposure/evidence_row.h"
#include "exposure/found_evidence.h"

#include <QDate>
#include <QString>

// The texts that show the evidence: scan console lines, the dashboard line and the data
// line of a removal request that cites a page.
struct EvidenceTexts
{
    // "   🎯 Identifiant trouvé sur {url} : « {matched_text} »"
    static QString found_line(const QString &url, const QString &matched_text);
    // The scan's balance: the pages and sites where the term was found, or, when none, the
    // number of pages read.
    static QString scan_balance(const EvidenceCounts &found, int pages_read);
    // "Exposition constatée : …", from the stored evidence that is "présente", "réapparue"
    // or "injoignable" (EvidenceStore::present_counts).
    static QString dashboard_line(const EvidenceCounts &present);
    // ", dont 1 vue le {dd/mm/yyyy}, non vérifiable depuis" (", dont {n} vue(s) le …,
    // non vérifiable(s) depuis", dated by the latest, for several) for the pages no
    // verification could read since they were seen; empty when there are none.
    static QString unverifiable_clause(const EvidenceCounts &counts);
    // "…{snippet}…", the way a cut snippet is shown.
    static QString quoted_snippet(const QString &snippet);
    // "{matched_text} (relevé le {dd/mm/yyyy} sur cette page : « …{snippet}… »)"
    static QString request_data(const QString &matched_text, const QDate &seen,
                                const QString &snippet);
    // The same for a stored page, dated by its last_seen.
    static QString request_data(const EvidenceRow &row);
    // The text found, followed by " ({seen_in})" when only an engine's extract showed it:
    // "{matched_text} (extrait de {engine})".
    static QString found_text(const QString &matched_text, const QString &seen_in);
    static QString found_text(const FoundEvidence &evidence);
    static QString found_text(const EvidenceRow &row);
    // "dd/mm/yyyy" of a stored timestamp; empty when it is not one.
    static QString day(const QString &stamp);
};
