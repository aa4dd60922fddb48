#include "contacts/http_client.h"

HttpClient::~HttpClient() = default;
