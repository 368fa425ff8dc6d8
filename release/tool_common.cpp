/*
 * Opens an add-in in a fixed order, language, load, then auto-open, stopping if either of the
 * first two fails, and takes the build time from the environment.
 */
#include "release/tool_common.h"

#include <cstdlib>
#include <iostream>

#include "host/os.h"

bool open_addin(Host& host, const std::string& path, int lcid) {
    std::string error;
    if (!set_addin_language(lcid) || !load_addin(host, path, error)) {
        std::cerr << "cannot load " << path << ": " << error << "\n";
        return false;
    }
    auto_open(host);
    return true;
}

std::time_t build_time() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    // An empty variable counts as unset.
    if (epoch != nullptr && *epoch != '\0') {
        return static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    }
    return 315532800;
}
