#include "intelligence/memory_store.h"

#include "database/json_string_list.h"
#include "text/url_domain.h"

QString MemoryStore::domain_from_url(const QString &url)
{
    return memory_domain_from_url(url);
}

QStringList MemoryStore::load_list(const QString &value)
{
    return load_string_list(value);
}

QString MemoryStore::dump_list(const QStringList &values)
{
    return dump_string_list(values);
}
