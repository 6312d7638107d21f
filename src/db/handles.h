// The objects behind the C API's opaque handles, and the process-wide record
// of which handles are alive. Every entry point looks its handle up in that
// record before touching it, so a null, freed or foreign pointer is refused
// without being dereferenced.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <unordered_set>

#include "db/error.h"
#include "db/params.h"
#include "db/session.h"
#include "hisdb.h"

struct hisdb {
    std::unique_ptr<hisdb_core::Session> session;
    std::string errmsg;
    std::string sqlstate;  // of the last failure, when the database gave one
    std::string dbms;      // the server, as hisdb_dbms reports it
    std::unordered_set<hisdb_stmt*> statements;  // finalized with the connection
    int callbacks_running = 0;                   // a host callback must not close its connection
};

struct hisdb_stmt {
    hisdb* db = nullptr;
    std::unique_ptr<hisdb_core::Cursor> cursor;
    bool stepping = false;  // a host function this step calls must not bind, step or free it
};

struct hisdb_params {
    hisdb_core::ParamSet set;
};

namespace hisdb_core {

enum class HandleKind { connection, statement, params };

void registry_add(const void* handle, HandleKind kind);
void registry_remove(const void* handle);
bool registry_has(const void* handle, HandleKind kind);

// The live handle, or null.
inline hisdb* live(const hisdb* db) {
    return registry_has(db, HandleKind::connection) ? const_cast<hisdb*>(db) : nullptr;
}
inline hisdb_stmt* live(const hisdb_stmt* st) {
    return registry_has(st, HandleKind::statement) ? const_cast<hisdb_stmt*>(st) : nullptr;
}
inline hisdb_params* live(const hisdb_params* p) {
    return registry_has(p, HandleKind::params) ? const_cast<hisdb_params*>(p) : nullptr;
}

void set_error(hisdb* db, const char* text) noexcept;
void set_error(hisdb* db, const Error& e) noexcept;

// Runs body (which returns a status) with every exception turned into a
// status and the connection's error text; the text is cleared first. No
// exception leaves the C API.
template <class Body>
int guarded(hisdb* db, Body&& body) noexcept {
    try {
        db->errmsg.clear();
        db->sqlstate.clear();
        return body();
    } catch (const Error& e) {
        set_error(db, e);
        return e.status();
    } catch (const std::exception& e) {
        set_error(db, e.what());
        return HISDB_ERROR;
    } catch (...) {
        set_error(db, "unknown error");
        return HISDB_ERROR;
    }
}

}  // namespace hisdb_core
