#pragma once

#include "sources/source_choices.h"

#include <QString>

// Keeps the source choices in an INI file of the data folder (SOURCES_PATH): the engines
// switched off or read in the built-in browser, the API sources switched on, the SearXNG address,
// the timestamping service. Keys are never written here.
class SourceSettings
{
public:
    explicit SourceSettings(QString path);

    // Every source on and read directly but the API sources when the file is missing; unknown names
    // are ignored.
    SourceChoices load() const;
    // Throws std::runtime_error when the file cannot be written.
    void save(const SourceChoices &choices) const;

private:
    QString m_path;
};
