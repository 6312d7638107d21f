// One ODBC connection as the port uses it: opened from a connection string
// or lent by the host, manual commit, the server's dialect, and prepared
// statement handles kept per text.
//
// Autocommit is off: the driver opens a transaction with the first
// statement, and only SQLEndTran (the COMMIT and Rollback statements of the
// flows) ends it. A statement that fails undoes only itself where the server
// or driver works so (Oracle does; the PostgreSQL driver's default
// statement-level rollback does the same with savepoints); the port never
// ends a transaction because a statement failed.
#pragma once

#include <sql.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/odbc/odbc_dialect.h"

namespace hisdb_core::odbc {

// A statement handle prepared with one text, and what the driver said of
// its result columns.
struct Prepared {
    Prepared() = default;
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    SQLHSTMT handle = SQL_NULL_HSTMT;
    std::string sql;
    std::vector<std::string> column_names;
    std::vector<SQLSMALLINT> column_types;
    bool discard = false;  // failed or outdated: freed, not kept, when given back
};

// A result column as the driver describes it.
struct ColumnDescription {
    std::string name;
    SQLSMALLINT type = 0;
};
// Throws Error with the driver's text.
ColumnDescription describe_column(SQLHSTMT statement, SQLUSMALLINT column);

class Connection {
public:
    // Opens a connection string as the driver manager takes it
    // ("DSN=...;UID=...;PWD=..." or "Driver=...;..."). Throws Error with
    // the driver's text.
    static std::unique_ptr<Connection> open(std::string_view connection_string);
    // The host's connection (an SQLHDBC, connected), which stays the host's.
    static std::unique_ptr<Connection> adopt(SQLHDBC connection);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHDBC handle() const { return dbc_; }
    const std::string& dbms() const { return dbms_; }
    Server server() const { return server_; }
    // SQL_IDENTIFIER_CASE: how the server stores an unquoted name.
    SQLUSMALLINT identifier_case() const { return identifier_case_; }
    // The escape of catalog search patterns ("\\" usually; "" when none).
    const std::string& search_escape() const { return search_escape_; }

    // Every failure the driver reports passes here: a connection exception
    // (SQLSTATE class 08) means the server is gone with the transaction.
    void note_failure(const std::string& sqlstate);

    bool in_transaction() const { return open_; }
    void begin() { open_ = true; }
    void commit();
    void rollback();

    // A handle prepared with sql: a kept one that is free, or a new one.
    // Throws Error with the driver's text.
    Prepared* lease(const std::string& sql);
    // Gives a leased handle back (its cursor closed); kept for its text
    // unless discarded.
    void release(Prepared* prepared) noexcept;
    // After a statement that changed the schema: free handles are prepared
    // afresh on their next use (their columns may have changed).
    void forget_free();

    // A statement handle for one-off work (catalog calls, procedure calls),
    // freed by its owner.
    SQLHSTMT new_statement();

private:
    Connection(SQLHENV env, SQLHDBC dbc, bool owned);
    void learn_server();
    void end_transaction(SQLSMALLINT completion);
    bool dead() const;
    void check_sqlite_statement(SQLHSTMT prepared, const std::string& sql);

    SQLHENV env_;  // null for an adopted connection
    SQLHDBC dbc_;
    bool owned_;
    bool restore_autocommit_ = false;  // adopted in autocommit mode
    bool open_ = false;
    bool lost_ = false;  // the connection failed under a transaction of ours
    std::string dbms_;
    Server server_ = Server::other;
    SQLUSMALLINT identifier_case_ = SQL_IC_UPPER;
    std::string search_escape_;
    // Kept handles by text; a handle in use is in `leased_`.
    std::unordered_map<std::string, std::vector<std::unique_ptr<Prepared>>> free_;
    std::unordered_map<Prepared*, std::unique_ptr<Prepared>> leased_;
    std::size_t free_count_ = 0;
};

}  // namespace hisdb_core::odbc
