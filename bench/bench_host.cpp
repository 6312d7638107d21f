/*
 * Sets up and tears down a benchmark desk: a private temp folder exported through
 * PAXTIDE_HOST_DIR, the shared library loaded with dlopen, and a hisdb handle. The handle is over
 * in-memory SQLite, over a scratch PostgreSQL database through libpq, or over the same database
 * through ODBC via hisdb_open. Host::call passes its handle and named arguments to call_export,
 * which checks the name against both the export table and dlsym before invoking it. set_setting
 * and exec commit after their statements, so each change is committed before the next call. The
 * destructor releases everything in roughly the reverse order of setup, dropping the scratch
 * database only after every connection to it is closed.
 */
#include "bench_host.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "db/query.h"
#include "reference_his.h"
#if PAX_BENCH_HAS_PG
#include "pg_server.h"
#endif
#if PAX_BENCH_HAS_ODBC
#include "odbc_drivers.h"
#endif

namespace bench {

namespace fs = std::filesystem;

// Returns an empty string when PostgreSQL benchmarks can run, otherwise the reason; a
// PAXTIDE_PG_URL that is set but empty counts as unset.
std::string postgres_unavailable() {
#if PAX_BENCH_HAS_PG
    const char* url = std::getenv("PAXTIDE_PG_URL");
    return url && *url ? "" : "PAXTIDE_PG_URL is not set";
#else
    return "built without the pg test support (PAX_BUILD_TESTS=OFF)";
#endif
}

// Checks the server first, so a missing PAXTIDE_PG_URL is reported ahead of a missing ODBC driver;
// the driver lookup fills why_not and returns an empty name when it fails.
std::string odbc_postgres_unavailable() {
    if (std::string why = postgres_unavailable(); !why.empty()) return why;
#if PAX_BENCH_HAS_ODBC
    std::string why_not;
    return odbc_testing::postgres_driver(why_not).empty() ? why_not : "";
#else
    return "built without the odbc test support (PAX_BUILD_TESTS=OFF)";
#endif
}

Host::Host(Backend backend) : backend_(backend) {
    // The pid plus a per-process counter keeps two hosts in one process, or two benchmark
    // processes, from sharing a folder, e.g. the second host of pid 4242 gets
    // paxtide-bench-4242-2.
    static std::atomic<int> serial{0};
    folder_ = fs::temp_directory_path() /
              ("paxtide-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // Clears anything left under the same name, so each host starts from an empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Set before the library is loaded or called and unset by the destructor; with two live hosts
    // the later one's folder wins, since overwrite is 1.
    setenv("PAXTIDE_HOST_DIR", folder_.c_str(), 1);
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at
    // the first call; RTLD_LOCAL keeps the library's symbols out of later global lookups.
    library_ = dlopen(PAXTIDE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
    if (backend == Backend::sqlite) {
        // What hisdb_open does for a database in memory.
        if (sqlite3_open(":memory:", &sqlite_) != SQLITE_OK) {
            throw std::runtime_error("cannot open SQLite in memory");
        }
        sqlite3_extended_result_codes(sqlite_, 1);
        sqlite3_busy_timeout(sqlite_, 5000);
        // The connection is adopted, not opened by hisdb: sqlite_ stays the host's and is closed
        // in the destructor after hisdb_close.
        if (hisdb_adopt_sqlite(sqlite_, &db_) != HISDB_OK) {
            throw std::runtime_error(hisdb_open_errmsg());
        }
        // Only the SQLite path fills its database here; the PostgreSQL paths get theirs from
        // pg_testing::reference_database.
        refhis::install(db_);
        return;
    }
#if PAX_BENCH_HAS_PG
    if (const std::string why = postgres_unavailable(); !why.empty()) throw std::runtime_error(why);
    std::string why_not;
    std::shared_ptr<pg_testing::ScratchDatabase> database = pg_testing::reference_database(why_not);
    if (!database) throw std::runtime_error(why_not);
    // Held as shared_ptr<void> so the header needs no pg_testing type; the destructor resets it
    // after the connections that use it are closed.
    scratch_ = database;
    std::string uri = database->uri();
    // For ODBC the libpq URI is replaced by one the driver accepts, and the connection is then
    // opened by hisdb_open below.
    if (backend == Backend::odbc_postgresql) {
#if PAX_BENCH_HAS_ODBC
        uri = odbc_testing::postgres_uri(*database, why_not);
        if (uri.empty()) throw std::runtime_error(why_not);
#else
        throw std::runtime_error(odbc_postgres_unavailable());
#endif
    }
    if (backend == Backend::postgresql) {
        // Native backend: a libpq connection the host opens and lends to hisdb, as a host lends
        // its own.
        pg_ = PQconnectdb(uri.c_str());
        if (PQstatus(pg_) != CONNECTION_OK) {
            throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(pg_));
        }
        if (hisdb_adopt_pg(pg_, &db_) != HISDB_OK) throw std::runtime_error(hisdb_open_errmsg());
        return;
    }
    if (hisdb_open(uri.c_str(), &db_) != HISDB_OK) {
        throw std::runtime_error(hisdb_open_errmsg());
    }
#else
    throw std::runtime_error(postgres_unavailable());
#endif
}

// Closes hisdb before the raw connections it was lent, then drops the scratch database, then
// unloads the library; folder removal takes an error_code so the destructor never throws.
Host::~Host() {
    if (db_) hisdb_close(db_);
    if (sqlite_) sqlite3_close(sqlite_);
    if (pg_) PQfinish(pg_);
    scratch_.reset();
    if (library_) dlclose(library_);
    unsetenv("PAXTIDE_HOST_DIR");
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// Throws runtime_error when the name is unknown to the export table or not exported by the loaded
// library; otherwise the table entry's invoke calls the function with the handle and values in a
// CallInput.
hisdesk::CallOutput call_export(void* library, hisdb* db, const std::string& name,
                                const std::map<std::string, std::string>& values) {
    const hisdesk::ExportInfo* info = hisdesk::find_export(name);
    if (!info) throw std::runtime_error("no export " + name);
    void* function = dlsym(library, name.c_str());
    if (!function) throw std::runtime_error("the library does not export " + name);
    hisdesk::CallInput input;
    input.database = db;
    input.values = values;
    return info->invoke(function, *info, input);
}

hisdesk::CallOutput Host::call(const std::string& name,
                               const std::map<std::string, std::string>& values) {
    return call_export(library_, db_, name, values);
}

// Linear search of the outputs; returns the first match, or an empty string when absent, so a
// missing output and an empty one look alike.
std::string Host::output(const hisdesk::CallOutput& out, const std::string& name) {
    for (const auto& [n, v] : out.outputs) {
        if (n == name) return v;
    }
    return {};
}

// Delete then insert replaces the value for (dictionary, key) whether or not a row existed,
// leaving one row with XSXH00 written as 0.
void set_setting(hisdb* db, const std::string& key, const std::string& value,
                 const std::string& dictionary) {
    db::Query q(db);
    q.set_sql("delete from BM_TYZD00 where ZDMC00=:d and BH0000=:k");
    q.param("d", dictionary);
    q.param("k", key);
    q.exec();
    q.set_sql("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00) values (:d, :k, :v, 0)");
    q.param("d", dictionary);
    q.param("k", key);
    q.param("v", value);
    q.exec();
    // Ends the transaction the two statements opened, so later calls see the setting.
    db::exec(db, "COMMIT");
}

void Host::setting(const std::string& key, const std::string& value,
                   const std::string& dictionary) {
    set_setting(db_, key, value, dictionary);
}

void Host::exec(const std::string& sql) {
    db::exec(db_, sql);
    db::exec(db_, "COMMIT");
}

}  // namespace bench
