#pragma once

#include "text/code_point_order.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// The list columns of the memories hold a list of texts as a JSON array.

// A stored list that is not a JSON array of strings.
class JsonListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The stored form: empty values dropped, duplicates removed, sorted by Unicode code
// point, written as ["a", "b"] (an empty list is "[]"). Quote, backslash, control
// characters and unpaired surrogates are escaped; every other character, non-ASCII
// included, is written as is.
QString dump_string_list(const QStringList &values);

// Tolerant reader: an empty text, a text that is not valid JSON or not an array give the
// empty list; items of an array that are not strings are skipped.
QStringList load_string_list(const QString &text);

// Strict reader: an empty text is the empty list; anything else must be a JSON array of
// strings, otherwise JsonListError is thrown.
QStringList parse_string_list(const QString &text);
