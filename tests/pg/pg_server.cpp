/*
 * Connects once to the PostgreSQL server named by PAXTIDE_PG_URL and gives each test a scratch
 * database copied from a template database. Server::clone takes a server-wide advisory lock named
 * after the template. If pg_database has no such template, it builds one under a temporary name
 * and renames it into place. It then creates a numbered copy and copies the template's
 * database-level settings onto it. helpers_template and reference_template pair a build callback
 * with a key that ends in a hash of the SQL scripts, so changed scripts name a new template. Every
 * statement goes through query, which throws std::runtime_error carrying the SQL and the server
 * message.
 */
#include "pg_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "insurance.h"
#include "postgres/postgres_his.h"
#include "reference_his.h"

namespace refhis::sql {
// Script texts used here only as hash input for the template keys below.
extern const char* const kPgOracleCompat;
extern const char* const kPgSchema;
extern const char* const kPgFunctions;
extern const char* const kPgProcedures;
extern const char* const kPgSeed;
}  // namespace refhis::sql
namespace refhis::insurance_sql {
extern const char* const kPgSchema;
extern const char* const kPgFunctions;
extern const char* const kPgSeed;
}  // namespace refhis::insurance_sql

namespace pg_testing {
namespace {

// Restores the PGconn type of the connection the header keeps as void*.
PGconn* pg(void* conn) {
    return static_cast<PGconn*>(conn);
}

// Strips trailing newlines and spaces so a message reads as one line; a null pointer gives an
// empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Runs one statement with text parameters; the rows' first column.
std::vector<std::string> query(PGconn* conn, const std::string& sql,
                               const std::vector<std::string>& params = {}) {
    // These pointers point into the strings of params, which outlive the call, so they stay valid
    // for PQexecParams.
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    // Null types let the server infer each parameter's type, null lengths and formats mean text
    // parameters, and the last 0 asks for text results.
    PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    // Both success statuses are accepted: COMMAND_OK for DDL and updates, TUPLES_OK for selects.
    // Anything else, a null result included, is freed and rethrown with the statement text.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message = trimmed(PQresultErrorMessage(r));
        PQclear(r);
        throw std::runtime_error(sql + ": " + message);
    }
    std::vector<std::string> out;
    // Only column 0 of each row is kept; every caller here selects at most one column.
    for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

// Database names are spliced into DDL, which takes no parameters, so they are quoted as
// identifiers; if escaping returns null the raw name is used.
std::string quoted_name(PGconn* conn, const std::string& name) {
    char* q = PQescapeIdentifier(conn, name.c_str(), name.size());
    std::string out = q ? q : name;
    PQfreemem(q);
    return out;
}

// A short stable fingerprint of the scripts a template is built from, so
// that a changed script gets a new template on a long-lived server.
std::string fingerprint(std::initializer_list<const char*> parts) {
    // Each byte is folded in by xor then 64-bit multiply. After each script an extra 0xff is mixed
    // in, so moving text from one script to the next changes the hash.
    uint64_t h = 1469598103934665603ULL;
    for (const char* part : parts) {
        for (const char* p = part; *p; ++p) {
            h ^= static_cast<unsigned char>(*p);
            h *= 1099511628211ULL;
        }
        h ^= 0xff;
        h *= 1099511628211ULL;
    }
    char buffer[17];
    // The hash is written as 16 zero-padded lowercase hex digits, which fill the 17-byte buffer
    // with its terminator; for example, h = 0x1f gives 000000000000001f.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

// Releases the advisory lock on every way out.
class TemplateLock {
  public:
    // Blocks until this session holds the session-level advisory lock on hashtext(key), so test
    // processes sharing the server take turns on the same template name.
    TemplateLock(PGconn* conn, const std::string& key) : conn_(conn), key_(key) {
        query(conn_, "select pg_advisory_lock(hashtext($1))", {key_});
    }
    // Unlock errors are swallowed because a destructor must not throw; a session lock that fails
    // to unlock is held until the connection ends.
    ~TemplateLock() {
        try {
            query(conn_, "select pg_advisory_unlock(hashtext($1))", {key_});
        } catch (...) {
        }
    }
    TemplateLock(const TemplateLock&) = delete;
    TemplateLock& operator=(const TemplateLock&) = delete;

  private:
    PGconn* conn_;
    std::string key_;
};

void build_template(Server& server, PGconn* conn, const std::string& name,
                    const std::function<void(hisdb*)>& build) {
    // The build happens under name_building; a leftover from an earlier failed build is dropped
    // first, and FORCE ends any sessions still connected to it.
    const std::string building = name + "_building";
    query(conn, "DROP DATABASE IF EXISTS " + quoted_name(conn, building) + " WITH (FORCE)");
    // template0 yields an empty database without anything added to template1.
    query(conn, "CREATE DATABASE " + quoted_name(conn, building) + " TEMPLATE template0");
    hisdb* db = nullptr;
    if (hisdb_open(server.uri(building).c_str(), &db) != HISDB_OK) {
        throw std::runtime_error(std::string("template: ") + hisdb_open_errmsg());
    }
    // The build connection is closed on both paths before the rename, since PostgreSQL refuses to
    // rename a database that has other sessions.
    try {
        build(db);
    } catch (...) {
        hisdb_close(db);
        throw;
    }
    hisdb_close(db);
    // Published only once complete: a failed build leaves no template.
    query(conn, "ALTER DATABASE " + quoted_name(conn, building) + " RENAME TO " +
                    quoted_name(conn, name));
}

}  // namespace

// Only the first call tries to connect; later calls return the same server or the same reason
// without retrying.
Server* Server::instance(std::string& why_not) {
    static std::unique_ptr<Server> server;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* url = std::getenv("PAXTIDE_PG_URL");
        if (!url || !*url) {
            failure = "PAXTIDE_PG_URL is not set (scripts/pg-server.sh start sets it)";
        } else {
            PGconn* conn = PQconnectdb(url);
            if (PQstatus(conn) != CONNECTION_OK) {
                failure = std::string("no PostgreSQL server at PAXTIDE_PG_URL: ") +
                          trimmed(PQerrorMessage(conn));
                PQfinish(conn);
            } else {
                // Discards server notices, such as those from DROP DATABASE IF EXISTS, on the
                // maintenance connection.
                PQsetNoticeProcessor(
                    conn, [](void*, const char*) {}, nullptr);
                // From here the Server owns conn, and its destructor finishes it.
                server.reset(new Server(url, conn));
            }
        }
    }
    why_not = failure;
    return server.get();
}

Server::~Server() {
    PQfinish(pg(conn_));
}

std::string Server::uri(const std::string& database) const {
    // postgresql://authority/dbname?query: the database name is the path.
    const std::size_t authority = url_.find("://") + 3;
    const std::size_t path = url_.find_first_of("/?", authority);
    std::string out = url_.substr(0, path == std::string::npos ? url_.size() : path);
    out += "/" + database;
    if (path != std::string::npos) {
        const std::size_t query_at = url_.find('?', path);
        if (query_at != std::string::npos) out += url_.substr(query_at);
    }
    return out;
}

void Server::admin(const std::string& sql) {
    query(pg(conn_), sql);
}

std::string Server::clone(const std::string& key, const std::function<void(hisdb*)>& build) {
    PGconn* conn = pg(conn_);
    const std::string name = "paxtide_tpl_" + key;
    {
        // The existence check and the build both happen under the lock, so a second process waits,
        // then finds the template instead of building it again. The lock is released at the brace,
        // before cloning.
        TemplateLock lock(conn, name);
        if (query(conn, "select datname from pg_database where datname = $1", {name}).empty()) {
            build_template(*this, conn, name, build);
        }
    }
    // Names are unique per process by pid and per call by the counter; for example, the third
    // clone in process 4242 is paxtide_t4242_3.
    static std::atomic<int> counter{0};
    const std::string database =
        "paxtide_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    // CREATE DATABASE with TEMPLATE does not carry over ALTER DATABASE SET settings, so they are
    // copied next.
    query(conn, "CREATE DATABASE " + quoted_name(conn, database) + " TEMPLATE " +
                    quoted_name(conn, name));
    // setrole = 0 picks the settings made for the database alone. Each entry reads name=value, so
    // search_path=a, b becomes ALTER DATABASE ... SET search_path = a, b.
    for (const std::string& setting :
         query(conn,
               "select unnest(s.setconfig) from pg_db_role_setting s "
               "join pg_database d on d.oid = s.setdatabase where d.datname = $1 and s.setrole = 0",
               {name})) {
        const std::size_t eq = setting.find('=');
        query(conn, "ALTER DATABASE " + quoted_name(conn, database) + " SET " +
                        setting.substr(0, eq) + " = " + setting.substr(eq + 1));
    }
    return database;
}

// A failed drop is reported as a non-fatal test failure rather than thrown, because this is called
// from the ScratchDatabase destructor.
void Server::drop(const std::string& database) {
    try {
        query(pg(conn_),
              "DROP DATABASE IF EXISTS " + quoted_name(pg(conn_), database) + " WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Fills build and returns its key. The own_ build sets refhis.orafce off before installing and
// gets its own prefix, so the two variants never share a template. Both keys hash only
// kPgOracleCompat.
std::string helpers_template(bool own_helpers, std::function<void(hisdb*)>& build) {
    build = [own_helpers](hisdb* db) {
        if (own_helpers && hisdb_exec(db, "set refhis.orafce = 'off'") != HISDB_OK) {
            throw std::runtime_error(hisdb_errmsg(db));
        }
        refhis::postgres_ref::install_oracle_helpers(db);
    };
    return (own_helpers ? "own_" : "helpers_") + fingerprint({refhis::sql::kPgOracleCompat});
}

// The key hashes all eight scripts, so a change to any of them leads to a fresh template.
std::string reference_template(std::function<void(hisdb*)>& build) {
    build = [](hisdb* db) {
        refhis::install(db);
        refhis::install_insurance(db);
    };
    return "refhis_" +
           fingerprint({refhis::sql::kPgOracleCompat, refhis::sql::kPgSchema,
                        refhis::sql::kPgFunctions, refhis::sql::kPgProcedures, refhis::sql::kPgSeed,
                        refhis::insurance_sql::kPgSchema, refhis::insurance_sql::kPgFunctions,
                        refhis::insurance_sql::kPgSeed});
}

namespace {

// Returns null with why_not filled when there is no server; an exception from clone reaches the
// test.
std::unique_ptr<ScratchDatabase> scratch(std::string& why_not, const std::string& key,
                                         const std::function<void(hisdb*)>& build) {
    Server* server = Server::instance(why_not);
    if (!server) return nullptr;
    return std::make_unique<ScratchDatabase>(*server, server->clone(key, build));
}

}  // namespace

std::unique_ptr<ScratchDatabase> helpers_database(std::string& why_not, bool own_helpers) {
    std::function<void(hisdb*)> build;
    const std::string key = helpers_template(own_helpers, build);
    return scratch(why_not, key, build);
}

std::unique_ptr<ScratchDatabase> reference_database(std::string& why_not) {
    std::function<void(hisdb*)> build;
    const std::string key = reference_template(build);
    return scratch(why_not, key, build);
}

// A failed open becomes a non-fatal failure, and the returned handle is passed back as is; callers
// assert it is not null.
hisdb* open(const ScratchDatabase& database) {
    hisdb* db = nullptr;
    EXPECT_EQ(hisdb_open(database.uri().c_str(), &db), HISDB_OK) << hisdb_open_errmsg();
    return db;
}

}  // namespace pg_testing
