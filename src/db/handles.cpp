#include "db/handles.h"

#include <mutex>
#include <unordered_map>

namespace hisdb_core {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, HandleKind> live;
};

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
    std::lock_guard lock(r.mutex);
    auto it = r.live.find(handle);
    return it != r.live.end() && it->second == kind;
}

}  // namespace hisdb_core
