#include "search/network_location.h"

#include "text/url_domain.h"

QString halcyr_search::domain_from_url(const QString &url)
{
    return memory_domain_from_url(url);
}
