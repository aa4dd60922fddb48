#pragma once

#include <QString>

namespace halcyr_search {

// The domain under which a search result is filed: memory_domain_from_url. Never throws.
QString domain_from_url(const QString &url);

} // namespace halcyr_search
