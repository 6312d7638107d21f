// The C API for connections and statements: handle checks, then the session.
#include <sqlite3.h>

#include <string>

#include "db/backend.h"
#include "db/handles.h"
#include "db/odbc/odbc_backend.h"
#include "db/postgres/pg_backend.h"
#include "db/sqlite/sqlite_backend.h"
#include "hisdb.h"

using hisdb_core::Error;
using hisdb_core::guarded;
using hisdb_core::HandleKind;
using hisdb_core::live;

namespace {

// Open failures have no connection to hold their text, so it is kept per thread and read back with
// hisdb_open_errmsg and hisdb_open_sqlstate; each open attempt clears both before it starts.
thread_local std::string open_error;
thread_local std::string open_sqlstate;

// Shared by every open and adopt entry point: make builds the backend, the session and the dbms
// name are filled in, and only then is the handle registered and handed out. A throw at any step
// leaves *out null and lets the unique_ptr free the partial handle, so no registry entry ever
// names a freed connection.
template <class MakeBackend>
int open_handle(hisdb** out, MakeBackend&& make) noexcept {
    try {
        open_error.clear();
        open_sqlstate.clear();
        if (!out) throw Error(HISDB_MISUSE, "no place for the new handle");
        *out = nullptr;
        auto db = std::make_unique<hisdb>();
        db->session = std::make_unique<hisdb_core::Session>(make());
        db->dbms = db->session->backend().dbms();
        hisdb_core::registry_add(db.get(), HandleKind::connection);
        *out = db.release();
        return HISDB_OK;
    } catch (const Error& e) {
        // Only an Error carries a SQLSTATE; the other two branches leave open_sqlstate as cleared
        // above.
        open_error = e.what();
        open_sqlstate = e.sqlstate();
        return e.status();
    } catch (const std::exception& e) {
        open_error = e.what();
        return HISDB_ERROR;
    } catch (...) {
        open_error = "unknown error";
        return HISDB_ERROR;
    }
}

// "name" or ":name".
std::string_view param_name(const char* name) {
    std::string_view n(name);
    // Only one leading colon is stripped, so "::x" is looked up as ":x".
    if (!n.empty() && n.front() == ':') n.remove_prefix(1);
    return n;
}

// Common path for the bind entry points. An unregistered handle returns misuse without being
// dereferenced; otherwise every error lands in the statement's connection through guarded.
// param_index answers 0 for a name it does not know, which is reported as not found.
template <class Bind>
int bind(hisdb_stmt* handle, const char* name, Bind&& bind_value) noexcept {
    hisdb_stmt* st = live(handle);
    if (!st) return HISDB_MISUSE;
    return guarded(st->db, [&] {
        // stepping is set by hisdb_step, so this catches a host function called by the running
        // step that tries to rebind the values that step is using.
        if (st->stepping) throw Error(HISDB_MISUSE, "a statement cannot be bound while it runs");
        if (!name) throw Error(HISDB_MISUSE, "no parameter name");
        const int index = st->cursor->param_index(param_name(name));
        if (index == 0)
            throw Error(HISDB_NOTFOUND, "parameter " + std::string(name) + " not found");
        bind_value(*st->cursor, index);
        return HISDB_OK;
    });
}

// Yields the statement only for an index from 0 to column_count() - 1, so the column readers below
// answer their defaults ("", -1, 0) instead of indexing out of range.
hisdb_stmt* live_column(hisdb_stmt* handle, int index) {
    hisdb_stmt* st = live(handle);
    return st && index >= 0 && index < st->cursor->column_count() ? st : nullptr;
}

}  // namespace

extern "C" {

int hisdb_open(const char* uri, hisdb** out) {
    return open_handle(out, [&] {
        // Checked inside make so that the error reaches open_error like any backend failure.
        if (!uri) throw Error(HISDB_MISUSE, "no database URI");
        return hisdb_core::open_backend(uri);
    });
}

int hisdb_adopt_sqlite(void* sqlite3_connection, hisdb** out) {
    return open_handle(
        out, [&] { return hisdb_core::sqlite::adopt(static_cast<sqlite3*>(sqlite3_connection)); });
}

int hisdb_adopt_pg(void* pgconn, hisdb** out) {
    return open_handle(out,
                       [&] { return hisdb_core::postgres::adopt(static_cast<pg_conn*>(pgconn)); });
}

int hisdb_adopt_odbc(void* sqlhdbc, hisdb** out) {
    return open_handle(out, [&] { return hisdb_core::odbc::adopt(sqlhdbc); });
}

int hisdb_close(hisdb* handle) {
    hisdb* db = live(handle);
    if (!db) return HISDB_MISUSE;
    // callbacks_running is raised around each host procedure and function call; closing here would
    // free the connection while that callback's caller still uses it.
    if (db->callbacks_running > 0) {
        hisdb_core::set_error(db, "a connection cannot be closed by a callback running on it");
        return HISDB_MISUSE;
    }
    // Statements still open are finalized with their connection. Each is unregistered before it is
    // freed, so a later call with its pointer gets misuse, and each removal bumps the registry's
    // count so per-thread memory of live handles is dropped.
    for (hisdb_stmt* st : db->statements) {
        hisdb_core::registry_remove(st);
        delete st;
    }
    hisdb_core::registry_remove(db);
    delete db;
    return HISDB_OK;
}

int hisdb_is_valid(const hisdb* db) {
    return live(db) ? 1 : 0;
}

const char* hisdb_errmsg(const hisdb* handle) {
    const hisdb* db = live(handle);
    // An invalid handle gives an empty string rather than null, so the result can always be
    // printed.
    return db ? db->errmsg.c_str() : "";
}

const char* hisdb_open_errmsg(void) {
    return open_error.c_str();
}

const char* hisdb_sqlstate(const hisdb* handle) {
    const hisdb* db = live(handle);
    return db ? db->sqlstate.c_str() : "";
}

const char* hisdb_open_sqlstate(void) {
    return open_sqlstate.c_str();
}

const char* hisdb_dbms(const hisdb* handle) {
    hisdb* db = live(handle);
    return db ? db->dbms.c_str() : "";
}

const char* hisdb_backend(const hisdb* handle) {
    hisdb* db = live(handle);
    return db ? db->session->backend().name() : "";
}

int hisdb_exec(hisdb* handle, const char* sql) {
    hisdb* db = live(handle);
    if (!db) return HISDB_MISUSE;
    return guarded(db, [&] {
        if (!sql) throw Error(HISDB_MISUSE, "no SQL statement");
        db->session->exec(sql);
        return HISDB_OK;
    });
}

int64_t hisdb_changes(hisdb* handle) {
    hisdb* db = live(handle);
    // -1 marks an invalid handle, apart from a real count of 0.
    return db ? db->session->changes() : -1;
}

int hisdb_in_transaction(hisdb* handle) {
    hisdb* db = live(handle);
    if (!db) return 0;
    // No status is returned here to carry error text, so any failure simply reads as "not in a
    // transaction".
    try {
        return db->session->in_transaction() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int hisdb_prepare(hisdb* handle, const char* sql, hisdb_stmt** out) {
    hisdb* db = live(handle);
    // *out is nulled before the handle check, so a caller never keeps a stale statement pointer
    // even when the connection is invalid.
    if (out) *out = nullptr;
    if (!db) return HISDB_MISUSE;
    return guarded(db, [&] {
        if (!out) throw Error(HISDB_MISUSE, "no place for the new statement");
        if (!sql) throw Error(HISDB_MISUSE, "no SQL statement");
        auto st = std::make_unique<hisdb_stmt>();
        st->db = db;
        st->cursor = db->session->prepare(sql);
        // Listed with its connection so that hisdb_close finalizes it; the pointer is released to
        // the caller only after it is also registered.
        db->statements.insert(st.get());
        hisdb_core::registry_add(st.get(), HandleKind::statement);
        *out = st.release();
        return HISDB_OK;
    });
}

int hisdb_bind_text(hisdb_stmt* st, const char* name, const char* utf8) {
    return bind(st, name, [&](hisdb_core::Cursor& c, int i) {
        // A null text binds SQL NULL instead of failing.
        if (utf8) {
            c.bind_text(i, utf8);
        } else {
            c.bind_null(i);
        }
    });
}

int hisdb_bind_double(hisdb_stmt* st, const char* name, double value) {
    return bind(st, name, [&](hisdb_core::Cursor& c, int i) { c.bind_double(i, value); });
}

int hisdb_bind_int64(hisdb_stmt* st, const char* name, int64_t value) {
    return bind(st, name, [&](hisdb_core::Cursor& c, int i) { c.bind_int64(i, value); });
}

int hisdb_bind_null(hisdb_stmt* st, const char* name) {
    return bind(st, name, [&](hisdb_core::Cursor& c, int i) { c.bind_null(i); });
}

int hisdb_step(hisdb_stmt* handle) {
    hisdb_stmt* st = live(handle);
    if (!st) return HISDB_MISUSE;
    if (st->stepping) {
        hisdb_core::set_error(st->db, "a statement cannot be stepped from a function it calls");
        return HISDB_MISUSE;
    }
    // The flag stays set across the cursor step so that a host function it calls cannot bind, step
    // or finalize this statement; guarded catches every exception, so the flag is cleared on every
    // path.
    st->stepping = true;
    // true from step means a row is ready to read; false means the statement has finished.
    const int status = guarded(st->db, [&] { return st->cursor->step() ? HISDB_ROW : HISDB_DONE; });
    st->stepping = false;
    return status;
}

int hisdb_column_count(hisdb_stmt* handle) {
    hisdb_stmt* st = live(handle);
    return st ? st->cursor->column_count() : 0;
}

const char* hisdb_column_name(hisdb_stmt* handle, int index) {
    hisdb_stmt* st = live_column(handle, index);
    return st ? st->cursor->column_name(index).c_str() : "";
}

int hisdb_column_index(hisdb_stmt* handle, const char* name) {
    hisdb_stmt* st = live(handle);
    // A null name or invalid handle answers -1; otherwise the cursor decides.
    return st && name ? st->cursor->column_index(name) : -1;
}

int hisdb_column_type(hisdb_stmt* handle, int index) {
    hisdb_stmt* st = live_column(handle, index);
    return st ? st->cursor->column_type(index) : -1;
}

const char* hisdb_column_text(hisdb_stmt* handle, int index) {
    hisdb_stmt* st = live_column(handle, index);
    if (!st) return "";
    // Turning a column into text may throw; the C API answers "" rather than let the exception
    // out.
    try {
        return st->cursor->column_text(index).c_str();
    } catch (...) {
        return "";
    }
}

double hisdb_column_double(hisdb_stmt* handle, int index) {
    hisdb_stmt* st = live_column(handle, index);
    return st ? st->cursor->column_double(index) : 0;
}

int hisdb_finalize(hisdb_stmt* handle) {
    hisdb_stmt* st = live(handle);
    if (!st) return HISDB_MISUSE;
    if (st->stepping) {
        hisdb_core::set_error(st->db, "a statement cannot be finalized while it runs");
        return HISDB_MISUSE;
    }
    // Unlinked from its connection first, so a later hisdb_close does not free it a second time.
    st->db->statements.erase(st);
    hisdb_core::registry_remove(st);
    delete st;
    return HISDB_OK;
}

}  // extern "C"
