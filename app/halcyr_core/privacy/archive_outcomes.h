#pragma once

#include <QString>

#include <functional>

class DatabaseManager;
class PageRecheck;

// Keeps, in the evidence of each page a re-read archived, where its record is, and says on
// `status` when a page could not be archived or its record not noted.
void connect_archive_outcomes(PageRecheck *recheck, DatabaseManager &db,
                              std::function<void(const QString &)> status);
