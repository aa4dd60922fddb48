// The evidence of a page, from any term (the first line) and any page text (the rest): the
// term's pattern is valid, a match is where it says, and its snippet is plain collapsed text
// around it, within its limits.
#include "exposure/evidence_snippet.h"
#include "exposure/term_forms.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = fuzz_text(data, size);
    const qsizetype line_end = input.indexOf(QLatin1Char('\n'));
    const QString term = line_end < 0 ? input : input.left(line_end);
    const QString text = line_end < 0 ? input : input.mid(line_end + 1);

    const TermForms forms(term);
    FUZZ_CHECK(forms.pattern().isValid() || forms.term().isEmpty(),
               term + QStringLiteral(" → ") + forms.pattern().errorString());
    const std::optional<TermMatch> match = forms.find(text);
    if (!match)
        return 0;
    FUZZ_CHECK(match->length > 0 && match->position >= 0
                   && match->position + match->length <= text.size(),
               term);
    const QString written = text.mid(match->position, match->length);
    FUZZ_CHECK(written.simplified() == match->matched_text, written);

    const QString snippet = EvidenceSnippet::around(text, *match);
    FUZZ_CHECK(snippet.contains(match->matched_text), snippet);
    FUZZ_CHECK(snippet == snippet.simplified(), snippet);
    FUZZ_CHECK(snippet.size() <= match->matched_text.size() + 2 * EvidenceSnippet::SIDE + 2,
               snippet);
    return 0;
}
