// The PostgreSQL server of the pg suite, named by PAXTIDE_PG_URL (a libpq URI
// of a database the role may create databases from; scripts/pg-server.sh
// starts a private one and prints it). Every test works in a fresh database
// of its own, cloned from a template that is built once per content: the
// first test that needs it builds it under a server-wide lock, the others
// wait and clone it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hisdb.h"

namespace pg_testing {

class Server {
  public:
    // The server, or null with the reason (no PAXTIDE_PG_URL, or the server
    // cannot be reached); the tests then skip.
    static Server* instance(std::string& why_not);

    // The URI of a database of this server.
    std::string uri(const std::string& database) const;

    // A new database cloned from the template `key` (letters, digits and
    // '_'), which `build` makes on a fresh database the first time.
    // Database-wide settings of the template (the search path orafce needs)
    // go to the clone too. Throws std::runtime_error.
    std::string clone(const std::string& key, const std::function<void(hisdb*)>& build);
    void drop(const std::string& database);

    // Runs a statement on the maintenance connection; throws.
    void admin(const std::string& sql);

    ~Server();

  private:
    explicit Server(std::string url, void* conn) : url_(std::move(url)), conn_(conn) {}

    std::string url_;
    void* conn_;  // PGconn*
};

// A database for one test, dropped with this object.
class ScratchDatabase {
  public:
    ScratchDatabase(Server& server, std::string name) : server_(server), name_(std::move(name)) {}
    ~ScratchDatabase() { server_.drop(name_); }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& name() const { return name_; }
    std::string uri() const { return server_.uri(name_); }

  private:
    Server& server_;
    std::string name_;
};

// Template builders shared by the suite: the Oracle-style helpers alone
// (orafce where available, or the schema's own; `own_helpers` forces the
// latter), or the whole reference HIS, payment and insurance sides. Each key
// changes with the scripts.
std::string helpers_template(bool own_helpers, std::function<void(hisdb*)>& build);
std::string reference_template(std::function<void(hisdb*)>& build);

// A fresh database from one of those templates; null with the reason when
// there is no server.
std::unique_ptr<ScratchDatabase> helpers_database(std::string& why_not, bool own_helpers = false);
std::unique_ptr<ScratchDatabase> reference_database(std::string& why_not);

// Opens a connection to a scratch database; fails the test when it cannot.
hisdb* open(const ScratchDatabase& database);

}  // namespace pg_testing
