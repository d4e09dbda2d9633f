#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "kit/base/Settings.h"
#include "kit/storage/AppHome.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fuzz {

// Every regular file below folder with its bytes; nothing the program stores may be a link.
inline std::map<std::filesystem::path, std::string> filesUnder(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        FUZZ_CHECK(!it->is_symlink());
        if (it->is_regular_file()) files[it->path()] = kit::AppHome::readFile(it->path()).value_or("");
    }
    return files;
}

// The content, search and usage servers at addresses only the scripted transport answers.
inline void useScriptedServers() {
    kit::Settings settings;
    settings.setContentServer("http://content.test/");
    settings.setSearchServer("http://search.test/");
    settings.setPingServer("http://ping.test/");
    kit::Settings::setCurrent(settings);
}

}  // namespace fuzz
