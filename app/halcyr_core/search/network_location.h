#pragma once

#include <QString>

#include <optional>

namespace halcyr_search {

// The network-location part of a URL (user info, host and port) exactly as it is
// written, letter case included; "" when the URL has none. std::nullopt when QUrl
// rejects the URL. The empty text is accepted: it simply has no network location.
std::optional<QString> network_location(const QString &url);

// The domain under which a URL is filed: its network location with every "www." removed
// (anywhere, not only in front), then lower-cased. The removal comes first, so an
// upper-case "WWW." stays, in lower case. "" when the URL has no network location or
// cannot be parsed; never throws.
QString domain_from_url(const QString &url);

} // namespace halcyr_search
