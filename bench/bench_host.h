// A hospital desk for the benchmarks: libPaxtide.so loaded by file name as a
// host loads it, a host program folder of its own in a temp directory, and a
// reference HIS on in-memory SQLite or, when PAXTIDE_PG_URL names a server,
// on a fresh PostgreSQL database.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "export_table.h"
#include "hisdb.h"

struct sqlite3;
struct pg_conn;

namespace bench {

// PostgreSQL through libpq (the native backend) or through the PostgreSQL
// ODBC driver.
enum class Backend { sqlite, postgresql, odbc_postgresql };

class Host {
  public:
    // Throws std::runtime_error with the reason when the desk cannot be set
    // up (no PostgreSQL server, the library does not load).
    explicit Host(Backend backend);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    hisdb* db() const { return db_; }
    // The connection under the port, opened by the desk and lent to it (as
    // a host lends its own), for the floor's raw statements; nullptr when
    // the port reaches the database through ODBC.
    sqlite3* sqlite() const { return sqlite_; }
    pg_conn* pg() const { return pg_; }
    Backend backend() const { return backend_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Calls an export by name with named arguments (UTF-8).
    hisdesk::CallOutput call(const std::string& name,
                             const std::map<std::string, std::string>& values);
    static std::string output(const hisdesk::CallOutput& out, const std::string& name);

    // A dictionary setting (replaced), committed.
    void setting(const std::string& key, const std::string& value,
                 const std::string& dictionary = "支付统一平台参数");
    // Runs one statement and commits; throws with the database's text.
    void exec(const std::string& sql);

  private:
    Backend backend_;
    std::filesystem::path folder_;
    void* library_ = nullptr;
    hisdb* db_ = nullptr;
    sqlite3* sqlite_ = nullptr;
    pg_conn* pg_ = nullptr;
    std::shared_ptr<void> scratch_;  // the PostgreSQL database, dropped last
};

// Calls an export of a loaded library by name with named arguments (UTF-8)
// on the host's database handle, as a host calls it.
hisdesk::CallOutput call_export(void* library, hisdb* db, const std::string& name,
                                const std::map<std::string, std::string>& values);

// A dictionary setting of the reference HIS (replaced), committed.
void set_setting(hisdb* db, const std::string& key, const std::string& value,
                 const std::string& dictionary = "支付统一平台参数");

// The reason PostgreSQL benchmarks skip, or "" when a server is named.
std::string postgres_unavailable();
// Likewise for PostgreSQL through ODBC (the server, or the driver missing).
std::string odbc_postgres_unavailable();

}  // namespace bench
