#pragma once

#include <QString>

// The domain under which the memories file a URL: the network location (the RFC 3986
// authority, user information and port included; empty when the URL has no "//" right
// after its scheme), with every "www." removed, then lower-cased. The removal comes
// first, so an upper-case "WWW." stays (in lower case). The empty text when the URL
// cannot be parsed (an unbalanced IPv6 bracket in the authority).
QString memory_domain_from_url(const QString &url);
