#include "text/url_domain.h"

namespace {

const QString WWW = QStringLiteral("www.");

// Host and port: the user information ends at the last '@', as browsers read it.
QString host_and_port(const QString &netloc)
{
    return netloc.mid(netloc.lastIndexOf(u'@') + 1);
}

} // namespace

QString contact_domain_from_url(const QString &url)
{
    return host_and_port(split_typed_url_head(url).netloc).toLower().remove(WWW);
}

QString memory_domain_from_url(const QString &url)
{
    return host_and_port(checked_network_location(url).value_or(QString())).remove(WWW).toLower();
}
