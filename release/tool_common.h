// What the release tools share: the add-in loaded through the host core, and the
// time stamp of reproducible builds.
#pragma once

#include <ctime>
#include <string>

#include "host/host.h"

// Loads the add-in under the locale `lcid` (1033 English, 1049 Russian) and opens it;
// false with the reason on stderr.
bool open_addin(Host& host, const std::string& path, int lcid);

// SOURCE_DATE_EPOCH when set, else 1980-01-01: what the tools write as a date.
std::time_t build_time();
