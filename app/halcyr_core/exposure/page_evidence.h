#pragma once

#include "exposure/found_evidence.h"
#include "exposure/term_forms.h"

#include <QString>

#include <optional>

// The evidence a page gives for a term: the form found in its text (or else in its title),
// the snippet around it and the title, white space collapsed; nothing when the page does
// not show the term.
std::optional<FoundEvidence> page_evidence(const TermForms &forms, const QString &url,
                                           const QString &domain, const QString &text,
                                           const QString &title);
