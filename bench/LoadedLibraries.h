/*
 * Counts distinct mapped paths containing ".so"; a library mapped in several segments counts once.
 */
#pragma once

#include <fstream>
#include <set>
#include <string>

// Shared libraries this process has mapped so far, from /proc/self/maps.
inline int loadedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> names;
    std::string line;
    while (std::getline(maps, line)) {
        // The path starts at the first slash, so mappings without a file path are skipped; an
        // unreadable file gives 0.
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos)
            names.insert(path);
    }
    return int(names.size());
}
