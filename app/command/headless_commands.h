#pragma once

#include "web/http_client.h"

#include <QString>

#include <memory>

// The commands that run without a window, in the working folder's data, inside a running
// Qt application object (a QCoreApplication is enough). Each returns the process's exit
// status: 0, or 1 with "⚠ {message}" on standard error when it failed.

// `--scan "{term}"`: one search and its scan, the console's lines on standard output.
int run_scan_command(const QString &term, std::shared_ptr<HttpClient> http = {});

// `--watch`: the watch of the identifiers chosen in the settings, once (`if_due`: only when
// the last one is older than the frequency), unless a window open on the data folder takes
// it; its line in the log of watches, and one notification when it found a change.
int run_watch_command(bool if_due, std::shared_ptr<HttpClient> http = {});
