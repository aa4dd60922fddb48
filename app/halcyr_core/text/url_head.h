#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// The head of a URL split as a generic URI parser splits it, read from the text exactly as
// written: nothing is trimmed, decoded or checked. The scheme is what precedes the first ':'
// when it starts with an ASCII letter and holds only ASCII letters, digits, '+', '-' and
// '.'; the network location follows "//" up to the first '/', '?' or '#'.
struct UrlHead
{
    QString scheme; // lower-cased; empty when absent
    QString netloc; // user info, host and port as written; empty when absent
    QString rest; // everything after the network location (after the scheme without one)
};

UrlHead split_url_head(const QString &url);

// A URL whose network location cannot be told apart safely.
class UnsplittableUrlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The head of a URL as typed or found in a link: "https://" is assumed without "://", leading
// controls and spaces are dropped and tabs and line breaks removed, as browsers do. Throws
// UnsplittableUrlError for a network location with an unbalanced IPv6 bracket, or one that
// NFKC folding would turn into another host.
UrlHead split_typed_url_head(const QString &url);

// The network location as written, letter case included; "" when the URL has none (the empty
// text has none). std::nullopt when QUrl rejects the URL.
std::optional<QString> checked_network_location(const QString &url);
