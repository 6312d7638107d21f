// Scripting shared by the fake vendor libraries. Each fake is a real shared
// library built under a vendor's file name; the test loads the same file (so
// it gets the same copy) and scripts it through the C functions below: queue
// the replies an entry point gives, then read back what it was asked.
//
// Include this header in exactly one source file of each fake library.
#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace fake {

struct Reply {
    std::string text;  // what the entry point answers; directives below
    int result = 0;    // the entry point's return value
};

// Called with each request before the entry point answers: the test acts
// as the vendor's far side would while the call is in flight (a platform
// writing its result rows, say).
using Hook = void (*)(const char* entry, const char* request, void* user);

// Reply texts starting with '!' are directives:
//   "!throw"   the entry point throws a C++ exception
//   "!fill"    the output area is filled completely, with no terminating zero
struct Entry {
    std::vector<Reply> queue;  // next replies, first first
    Reply fallback{"", -1};    // when the queue is empty
    std::vector<std::string> requests;
    Hook hook = nullptr;
    void* hook_user = nullptr;
};

inline std::mutex& mutex() {
    static std::mutex m;
    return m;
}
inline std::map<std::string, Entry>& entries() {
    static std::map<std::string, Entry> e;
    return e;
}

// Records the request and takes the next reply of the entry point. Throws for
// the "!throw" directive, as a misbehaving vendor library would.
inline Reply answer(const std::string& entry, std::string request) {
    Hook hook = nullptr;
    void* hook_user = nullptr;
    {
        std::lock_guard lock(mutex());
        Entry& e = entries()[entry];
        hook = e.hook;
        hook_user = e.hook_user;
    }
    if (hook != nullptr) hook(entry.c_str(), request.c_str(), hook_user);
    Reply r;
    {
        std::lock_guard lock(mutex());
        Entry& e = entries()[entry];
        e.requests.push_back(std::move(request));
        if (e.queue.empty()) {
            r = e.fallback;
        } else {
            // Moved out, not copied: a reply may be a whole day's statement.
            r = std::move(e.queue.front());
            e.queue.erase(e.queue.begin());
        }
    }
    if (r.text == "!throw") throw std::runtime_error("vendor library failure");
    return r;
}

// Writes a reply into a caller's output area of `size` bytes, zero-terminated
// unless the directive asks for a full area.
inline void write_reply(const Reply& r, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    if (r.text == "!fill") {
        std::memset(out, 'x', size);
        return;
    }
    const std::size_t n = std::min(r.text.size(), size - 1);
    std::memcpy(out, r.text.data(), n);
    out[n] = '\0';
}

}  // namespace fake

// The scripting interface every fake exports.
FAKE_EXPORT void fake_script_reset() {
    std::lock_guard lock(fake::mutex());
    fake::entries().clear();
}
FAKE_EXPORT void fake_script_push(const char* entry, const char* reply, int result) {
    std::lock_guard lock(fake::mutex());
    fake::entries()[entry].queue.push_back({reply, result});
}
FAKE_EXPORT void fake_script_set_fallback(const char* entry, const char* reply, int result) {
    std::lock_guard lock(fake::mutex());
    fake::entries()[entry].fallback = {reply, result};
}
FAKE_EXPORT void fake_script_set_hook(const char* entry, fake::Hook hook, void* user) {
    std::lock_guard lock(fake::mutex());
    fake::Entry& e = fake::entries()[entry];
    e.hook = hook;
    e.hook_user = user;
}
FAKE_EXPORT int fake_script_calls(const char* entry) {
    std::lock_guard lock(fake::mutex());
    auto it = fake::entries().find(entry);
    return it == fake::entries().end() ? 0 : static_cast<int>(it->second.requests.size());
}
// The request of call `index` (from 0); "" when there is none. Valid until
// the next scripting call.
FAKE_EXPORT const char* fake_script_request(const char* entry, int index) {
    std::lock_guard lock(fake::mutex());
    auto it = fake::entries().find(entry);
    if (it == fake::entries().end() || index < 0 ||
        index >= static_cast<int>(it->second.requests.size())) {
        return "";
    }
    return it->second.requests[static_cast<std::size_t>(index)].c_str();
}
