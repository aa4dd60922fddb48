#pragma once

#include <QString>

// One public query: the label shown in the row title, the text sent to the engines and
// the kind of source it targets ("web", "pdf", "social", ...).
struct QueryTemplate
{
    QString label;
    QString query;
    QString source_type;
};

// One engine's ready-made query URL.
struct EngineUrl
{
    QString name;
    QString url;
};
