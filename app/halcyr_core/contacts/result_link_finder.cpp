#include "contacts/result_link_finder.h"

ContactScanResult ResultLinkFinder::find(const QString &url, const std::atomic_bool &cancelled,
                                         CrawlSession &session) const
{
    return find_linked(url, cancelled, session);
}
