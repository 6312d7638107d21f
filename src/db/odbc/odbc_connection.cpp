#include "db/odbc/odbc_connection.h"

#include <sqlext.h>

#include "db/error.h"
#include "db/odbc/odbc_diagnostics.h"
#include "hisdb.h"

namespace hisdb_core::odbc {
namespace {

// The texts in the code are few and fixed; the bound only guards against a
// host that builds texts with values in them.
constexpr std::size_t kMaxFree = 256;

std::string info_text(SQLHDBC dbc, SQLUSMALLINT what) {
    char buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, what, buffer, sizeof buffer, &length))) return {};
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                     sizeof buffer - 1));
}

}  // namespace

ColumnDescription describe_column(SQLHSTMT statement, SQLUSMALLINT column) {
    SQLCHAR name[512] = {};
    SQLSMALLINT length = 0;
    ColumnDescription d;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(statement, column, name, sizeof name, &length, &d.type, &size,
                                      &digits, &nullable))) {
        fail(SQL_HANDLE_STMT, statement, "describing a column");
    }
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                         sizeof name - 1);
    d.name.assign(reinterpret_cast<const char*>(name), n);
    return d;
}

Prepared::~Prepared() {
    if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

Connection::Connection(SQLHENV env, SQLHDBC dbc, bool owned) : env_(env), dbc_(dbc), owned_(owned) {}

std::unique_ptr<Connection> Connection::open(std::string_view connection_string) {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        throw Error(HISDB_ERROR, "the ODBC driver manager cannot be used (no environment)");
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    try {
        if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            fail(SQL_HANDLE_ENV, env, "environment set-up");
        }
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
            fail(SQL_HANDLE_ENV, env, "connection set-up");
        }
        std::string text(connection_string);
        const SQLRETURN rc =
            SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             static_cast<SQLSMALLINT>(std::min<std::size_t>(text.size(), 32767)),
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // The string may hold a password: it lives no longer than needed.
        std::fill(text.begin(), text.end(), '\0');
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_DBC, dbc, "connect");
    } catch (...) {
        if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw;
    }
    std::unique_ptr<Connection> c(new Connection(env, dbc, true));
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        fail(SQL_HANDLE_DBC, dbc, "switching autocommit off");
    }
    c->learn_server();
    return c;
}

std::unique_ptr<Connection> Connection::adopt(SQLHDBC dbc) {
    if (!dbc) throw Error(HISDB_MISUSE, "no connection to adopt");
    SQLUINTEGER dead = SQL_CD_TRUE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))) {
        // A handle that is not connected refuses the question.
        const Diagnostic d = read_diagnostic(SQL_HANDLE_DBC, dbc);
        throw Error(HISDB_MISUSE,
                    d.message.empty() ? "the connection to adopt is not open"
                                      : operator_message(d.message),
                    d.sqlstate);
    }
    if (dead == SQL_CD_TRUE) throw Error(HISDB_MISUSE, "the connection to adopt is closed");
    std::unique_ptr<Connection> c(new Connection(SQL_NULL_HENV, dbc, false));
    SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr))) {
        fail(SQL_HANDLE_DBC, dbc, "reading the autocommit mode");
    }
    if (autocommit == SQL_AUTOCOMMIT_ON) {
        // Nothing of the host's is pending in autocommit mode.
        if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
            fail(SQL_HANDLE_DBC, dbc, "switching autocommit off");
        }
        c->restore_autocommit_ = true;
    } else {
        // The host may have a transaction open: it is the one the libraries
        // work in, until a COMMIT or Rollback of theirs ends it.
        c->open_ = true;
    }
    c->learn_server();
    return c;
}

void Connection::learn_server() {
    dbms_ = dbms_key(info_text(dbc_, SQL_DBMS_NAME));
    server_ = server_of(dbms_);
    SQLUSMALLINT ic = SQL_IC_UPPER;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_IDENTIFIER_CASE, &ic, sizeof ic, nullptr))) {
        identifier_case_ = ic;
    }
    search_escape_ = info_text(dbc_, SQL_SEARCH_PATTERN_ESCAPE);
}

Connection::~Connection() {
    // Statement handles go before the connection they belong to.
    free_.clear();
    leased_.clear();
    if (!owned_) {
        // The host's connection goes back in the mode it came in, unless
        // that would commit work still open: switching autocommit on commits.
        if (restore_autocommit_ && !open_) {
            SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        }
        return;
    }
    // Our own connection: what was never committed is undone, as when any
    // database connection closes.
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

void Connection::commit() {
    end_transaction(SQL_COMMIT);
}

void Connection::rollback() {
    end_transaction(SQL_ROLLBACK);
}

void Connection::note_failure(const std::string& sqlstate) {
    if (connection_lost(sqlstate)) lost_ = true;
}

bool Connection::dead() const {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

void Connection::end_transaction(SQLSMALLINT completion) {
    // A failed end leaves no transaction the port could still end: the
    // server has ended it, or the connection is gone.
    open_ = false;
    if (completion == SQL_COMMIT && (lost_ || dead())) {
        // A driver may answer a COMMIT on a dead connection with success;
        // the server has rolled the work back, and the flow must know.
        lost_ = false;
        throw Error(HISDB_ERROR,
                    "the connection to the database was lost: the transaction was not committed",
                    "08003");
    }
    lost_ = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, completion);
    if (!SQL_SUCCEEDED(rc)) {
        fail(SQL_HANDLE_DBC, dbc_, completion == SQL_COMMIT ? "commit" : "rollback");
    }
}

SQLHSTMT Connection::new_statement() {
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
        fail(SQL_HANDLE_DBC, dbc_, "statement set-up");
    }
    return st;
}

Prepared* Connection::lease(const std::string& sql) {
    if (auto it = free_.find(sql); it != free_.end() && !it->second.empty()) {
        std::unique_ptr<Prepared> p = std::move(it->second.back());
        it->second.pop_back();
        if (it->second.empty()) free_.erase(it);
        --free_count_;
        Prepared* raw = p.get();
        leased_.emplace(raw, std::move(p));
        return raw;
    }
    auto p = std::make_unique<Prepared>();
    p->sql = sql;
    p->handle = new_statement();
    try {
        const SQLRETURN rc = SQLPrepare(p->handle, reinterpret_cast<SQLCHAR*>(p->sql.data()),
                                        static_cast<SQLINTEGER>(p->sql.size()));
        if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, p->handle, "prepare");
        if (server_ == Server::sqlite) check_sqlite_statement(p->handle, p->sql);
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(p->handle, &columns))) {
            fail(SQL_HANDLE_STMT, p->handle, "prepare");
        }
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(std::max<SQLSMALLINT>(columns, 0));
             ++c) {
            ColumnDescription d = describe_column(p->handle, c);
            p->column_names.push_back(std::move(d.name));
            p->column_types.push_back(d.type);
        }
    } catch (const Error& e) {
        note_failure(e.sqlstate());
        throw;
    }
    Prepared* raw = p.get();
    leased_.emplace(raw, std::move(p));
    return raw;
}

void Connection::check_sqlite_statement(SQLHSTMT prepared, const std::string& sql) {
    // The SQLite driver takes any text at prepare time and reports a
    // statement SQLite cannot compile only when it runs. EXPLAIN compiles
    // the statement without running it (its markers bound to NULL), so the
    // mistake shows where the other backends show it.
    SQLSMALLINT markers = 0;
    SQLNumParams(prepared, &markers);
    SQLHSTMT st = new_statement();
    SQLLEN null_indicator = SQL_NULL_DATA;
    for (SQLUSMALLINT k = 1; k <= static_cast<SQLUSMALLINT>(std::max<SQLSMALLINT>(markers, 0));
         ++k) {
        SQLBindParameter(st, k, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                         &null_indicator);
    }
    std::string explain = "EXPLAIN " + sql;
    const SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(explain.data()),
                                       static_cast<SQLINTEGER>(explain.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        const Diagnostic d = read_diagnostic(SQL_HANDLE_STMT, st);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        const std::string message = operator_message(d.message);
        throw Error(HISDB_ERROR, message.empty() ? "ODBC prepare failed" : message, d.sqlstate);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

void Connection::release(Prepared* prepared) noexcept {
    auto it = leased_.find(prepared);
    if (it == leased_.end()) return;
    std::unique_ptr<Prepared> p = std::move(it->second);
    leased_.erase(it);
    SQLFreeStmt(p->handle, SQL_CLOSE);
    if (p->discard || free_count_ >= kMaxFree) return;  // freed with p
    try {
        free_[p->sql].push_back(std::move(p));
        ++free_count_;
    } catch (...) {
        // No memory to keep it: freed with p.
    }
}

void Connection::forget_free() {
    free_.clear();
    free_count_ = 0;
    for (auto& [key, p] : leased_) p->discard = true;
}

}  // namespace hisdb_core::odbc
