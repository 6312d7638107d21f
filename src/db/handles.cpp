#include "db/handles.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace hisdb_core {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, HandleKind> live;
    // Counts every removal, taken under the mutex: a thread's memory of the
    // handles it found alive holds only while no handle has gone since.
    std::atomic<std::uint64_t> removals{0};
};

// The handles this thread found alive most recently. A statement's binds,
// steps and column reads all name the same few handles between two
// removals, so most checks end here, without the lock every thread shares.
struct SeenAlive {
    std::uint64_t removals = ~std::uint64_t{0};
    struct Entry {
        const void* handle = nullptr;
        HandleKind kind = HandleKind::connection;
    };
    std::array<Entry, 4> entries{};
    std::size_t next = 0;

    bool has(const void* handle, HandleKind kind, std::uint64_t now) {
        if (now != removals) {
            removals = now;
            entries = {};
            return false;
        }
        for (const Entry& e : entries) {
            if (e.handle == handle && e.kind == kind) return true;
        }
        return false;
    }
    void add(const void* handle, HandleKind kind) {
        entries[next] = {handle, kind};
        next = (next + 1) % entries.size();
    }
};

thread_local SeenAlive t_seen;

// Built on first use and never destroyed, so that a handle closed from
// another library's static destructor still finds it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

void registry_add(const void* handle, HandleKind kind) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.live[handle] = kind;
}

void registry_remove(const void* handle) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.removals.fetch_add(1, std::memory_order_acq_rel);
    r.live.erase(handle);
}

void set_error(hisdb* db, const char* text) noexcept {
    try {
        db->errmsg = text;
    } catch (...) {
        db->errmsg.clear();  // no memory for the text: better empty than stale
    }
}

void set_error(hisdb* db, const Error& e) noexcept {
    set_error(db, e.what());
    try {
        db->sqlstate = e.sqlstate();
    } catch (...) {
        db->sqlstate.clear();
    }
}

bool registry_has(const void* handle, HandleKind kind) {
    if (!handle) return false;
    Registry& r = registry();
    // A handle seen alive since the last removal anywhere is alive still
    // (one freed since would have counted).
    const std::uint64_t removals = r.removals.load(std::memory_order_acquire);
    if (t_seen.has(handle, kind, removals)) return true;
    std::lock_guard lock(r.mutex);
    auto it = r.live.find(handle);
    if (it == r.live.end() || it->second != kind) return false;
    t_seen.add(handle, kind);
    return true;
}

}  // namespace hisdb_core
