/*
 * Bridges host functions into SQLite. Each registration gives SQLite a heap copy of the
 * HostFunction, which call takes from the user data on every invocation. Arguments are put into a
 * ParamSet under the names "1", "2" and so on, keeping their SQLite type. The function then runs
 * on that set, and whatever it left under "result" becomes the SQL value.
 */
#include "db/sqlite/host_functions.h"

#include <sqlite3.h>

#include "db/error.h"
#include "db/params.h"

namespace hisdb_core::sqlite {
namespace {

// Integer, float and NULL keep their type, with NULL as a null text; text and blobs are both read
// as bytes. f('a', 2) gives "1" = text a and "2" = integer 2.
void read_arguments(int argc, sqlite3_value** argv, ParamSet& args) {
    for (int i = 0; i < argc; ++i) {
        const std::string name = std::to_string(i + 1);
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                args.set_int64(name, HISDB_IN, sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                args.set_double(name, HISDB_IN, sqlite3_value_double(v));
                break;
            case SQLITE_NULL:
                args.set_null(name, HISDB_IN, HISDB_TEXT);
                break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
                args.set_text(name, HISDB_IN, p ? std::string_view(p, n) : std::string_view());
            }
        }
    }
}

// A missing or null "result" gives SQL NULL. Text is copied by SQLite because args is gone when
// call returns.
void set_result(sqlite3_context* ctx, const ParamSet& args) {
    const ParamValue* r = args.find("result");
    if (!r || r->null) {
        sqlite3_result_null(ctx);
    } else if (r->type == HISDB_INTEGER) {
        sqlite3_result_int64(ctx, r->integer);
    } else if (r->type == HISDB_FLOAT) {
        sqlite3_result_double(ctx, r->number);
    } else {
        sqlite3_result_text64(ctx, r->text.data(), r->text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

// No exception may cross SQLite's C frames: every failure becomes the
// function's error, which fails the calling statement with that text.
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* fn = static_cast<const HostFunction*>(sqlite3_user_data(ctx));
    try {
        ParamSet args;
        read_arguments(argc, argv, args);
        (*fn)(args);
        set_result(ctx, args);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unknown error in a database function", -1);
    }
}

void destroy(void* fn) {
    delete static_cast<HostFunction*>(fn);
}

}  // namespace

void register_host_function(sqlite3* db, const std::string& name, int nargs, HostFunction fn) {
    // SQLite takes ownership of the copy, also when it refuses.
    auto* owned = new HostFunction(std::move(fn));
    // SQLite calls destroy on the copy when it refuses, so nothing is freed here before the throw.
    if (sqlite3_create_function_v2(db, name.c_str(), nargs, SQLITE_UTF8, owned, call, nullptr,
                                   nullptr, destroy) != SQLITE_OK) {
        throw Error(HISDB_ERROR, sqlite3_errmsg(db));
    }
}

// Registering no function under the same name and argument count removes the function, and SQLite
// then runs destroy on its copy.
void unregister_host_function(sqlite3* db, const std::string& name, int nargs) {
    sqlite3_create_function_v2(db, name.c_str(), nargs, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

}  // namespace hisdb_core::sqlite
