#pragma once

#include "contacts/kept_answer.h"
#include "contacts/result_page_outcome.h"
#include "database/found_page.h"
#include "exposure/found_evidence.h"

#include <QHash>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A result page's engine and what its page gave.
struct ResultPageVisit
{
    int engine = 0; // index in SearchEngines::all()
    bool sent = true; // false: not requested, the engine being suspended
    ResultPageOutcome outcome; // when not sent: the outcome that suspended the engine
};

// The page each contact value was first read on, by kind: value -> page URL.
struct ContactPages
{
    QHash<QString, QString> emails;
    QHash<QString, QString> phones;
    QHash<QString, QString> addresses;
};

// What the contact finder gathered for one URL.
struct ContactScanResult
{
    QString domain;
    QStringList found; // e-mail addresses, lower-case, distinct, sorted
    QStringList suggestions; // standard addresses of the domain
    QStringList phones; // display form, distinct, sorted
    QStringList addresses; // distinct, sorted, at most 20
    // Where each value of found, phones and addresses was read; a value missing here was
    // read on the URL itself.
    ContactPages pages_of;
    // For a search-engine result page: the organic results it gave (the links followed),
    // without query (the caller knows what it asked).
    QList<FoundPage> found_pages;
    QStringList pages_checked;
    QStringList errors;
    // Console lines of the source's block: values dropped past the limits, a site given up
    // as too slow ("   ⚠ …").
    QStringList notices;
    std::optional<ResultPageVisit> engine_page; // for a search-engine result page only
    // With a search term only: the pages that show it, in reading order, every page
    // matched against it (read with a status below 400), and the pages that answered 404 or
    // 410 (which show it no more either).
    QList<FoundEvidence> evidence;
    QStringList pages_read;
    QStringList pages_gone;
    // The answers of the session's pages with earlier evidence (CrawlSession::keeps_answer)
    // that no longer show the term, in reading order.
    QList<KeptAnswer> kept_answers;

    bool is_empty() const
    {
        return domain.isEmpty() && found.isEmpty() && suggestions.isEmpty() && phones.isEmpty()
            && addresses.isEmpty() && pages_checked.isEmpty() && errors.isEmpty()
            && notices.isEmpty() && !engine_page;
    }
};
