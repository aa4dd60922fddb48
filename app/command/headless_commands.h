#pragma once

#include "command/command_line.h"
#include "web/http_client.h"

#include <QString>

#include <memory>

// The commands that run without a window. Each returns the process's exit status: 0, or 1
// with "⚠ {message}" on standard error when it failed.

// The help, or `--scan` or `--watch` in the data folder the window would use, in a Qt
// application object of their own that needs no display.
int run_command(int argc, char *argv[], const CommandLine &line);

// The two below run in the working folder's data, inside a running Qt application object.

// `--scan "{term}"`: one search and its scan, the console's lines on standard output.
int run_scan_command(const QString &term, std::shared_ptr<HttpClient> http = {});

// `--watch`: the watch of the identifiers chosen in the settings, once (`if_due`: only when
// the last one is older than the frequency), unless a window open on the data folder takes
// it; its line in the log of watches, and one notification when it found a change.
int run_watch_command(bool if_due, std::shared_ptr<HttpClient> http = {});
