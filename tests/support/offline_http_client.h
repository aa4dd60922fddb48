#pragma once

// A transport that fails every GET at once, as a machine without network would: windows
// built on it start their scan without ever leaving the process.

#include "web/http_client.h"

#include <memory>

class OfflineHttpClient : public HttpClient
{
public:
    HttpResponse get(const QString &, const HttpHeaders &, int, const std::atomic_bool &) override
    {
        throw HttpError("Could not resolve host (offline test transport)");
    }

    static std::shared_ptr<HttpClient> make() { return std::make_shared<OfflineHttpClient>(); }
};
