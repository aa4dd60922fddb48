#pragma once

#include "web/wire_exchange.h"

#include <QString>

// The answer of a page that showed the term before a scan and was read again without it, or
// answered 404 or 410: the "after" of its removal, as it went over the connection, for the
// web archive.
struct KeptAnswer
{
    QString url;
    WireExchange exchange;
};
