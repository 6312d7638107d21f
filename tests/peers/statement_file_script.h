// What the fake statement clients share: a platform's client may write the
// statement into a file where the platform names it. A test queues such a
// file on the entry "<entry>.file" as one text, the path, a line feed, then
// the file's bytes; the client writes it before it answers its call.
#pragma once

#include <fstream>
#include <mutex>
#include <string>

#include "fake_script.h"

namespace fake {

inline void write_scripted_file(const std::string& entry) {
    std::string scripted;
    {
        std::lock_guard lock(mutex());
        auto it = entries().find(entry + ".file");
        if (it == entries().end() || it->second.queue.empty()) return;
        scripted = it->second.queue.front().text;
        it->second.queue.erase(it->second.queue.begin());
    }
    const std::size_t end_of_path = scripted.find('\n');
    if (end_of_path == std::string::npos) return;
    std::ofstream out(scripted.substr(0, end_of_path), std::ios::binary | std::ios::trunc);
    out << scripted.substr(end_of_path + 1);
}

}  // namespace fake
