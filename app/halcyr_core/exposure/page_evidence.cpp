#include "exposure/page_evidence.h"

#include "exposure/evidence_snippet.h"

std::optional<FoundEvidence> page_evidence(const TermForms &forms, const QString &url,
                                           const QString &domain, const QString &text,
                                           const QString &title)
{
    const std::optional<TermMatch> match = forms.find_on_page(text, title);
    if (!match)
        return std::nullopt;
    return FoundEvidence {forms.term(),
                          url,
                          domain,
                          forms.kind(),
                          match->matched_text,
                          EvidenceSnippet::around(match->in_title ? title : text, *match),
                          title.simplified()};
}
