#include "intelligence/memory_store.h"

#include "database/json_string_list.h"
#include "search/network_location.h"

QString MemoryStore::domain_from_url(const QString &url)
{
    return halcyr_search::domain_from_url(url);
}

QStringList MemoryStore::_loads(const QString &value)
{
    return load_string_list(value);
}

QString MemoryStore::_dumps(const QStringList &values)
{
    return dump_string_list(values);
}
