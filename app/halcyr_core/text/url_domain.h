#pragma once

#include "text/url_head.h"

#include <QString>

// The two ways the application reads the domain of a URL. Both keep the host and port of the
// network location and drop any user information ("https://evil@site.fr/" is on "site.fr"),
// then remove every "www." and lower-case; they differ in the order of those two steps and in
// what they make of a URL that is not plainly absolute. A value stored under one rule is
// looked up under the same rule.

// The contact finder's rule, under which a scan files the site it crawled and the contacts
// found there: the head read by split_typed_url_head ("https://" assumed without "://"),
// lower-cased, then every "www." removed. Throws UnsplittableUrlError.
QString contact_domain_from_url(const QString &url);

// The rule of the domain and entity memories, the result rows and the propagation map: the
// network location of a URL with "//" (checked_network_location), every lower-case "www."
// removed, then lower-cased, so an upper-case "WWW." stays, in lower case. "" when the URL has
// no network location or cannot be parsed; never throws.
QString memory_domain_from_url(const QString &url);
