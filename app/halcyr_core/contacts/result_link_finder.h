#pragma once

#include "contacts/contact_finder.h"

// A contact finder that takes every URL it is given as a result page's link
// (ContactFinder::find_linked): the linked page is read, then its site crawled. A scan with
// it reads the links of result pages read elsewhere (the built-in browser) as the scan reads
// those of the result pages it fetches itself.
class ResultLinkFinder : public ContactFinder
{
public:
    using ContactFinder::ContactFinder;
    using ContactFinder::find;

    ContactScanResult find(const QString &url, const std::atomic_bool &cancelled,
                           CrawlSession &session) const override;
};
