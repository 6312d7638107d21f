/*
 * hisdb: the connection a hospital information system (the host) hands to the
 * payment and insurance libraries.
 *
 * The host already holds an open database connection and a transaction; the
 * libraries work inside them. A transaction is open before any statement runs
 * (the library starts one when none is open), and only the statements
 * "COMMIT"/"commit" and "Rollback"/"rollback" end it; the next statement opens
 * the next one.
 *
 * Statements are written in the dialect of the hospital's database (named
 * parameters ":name", "SEQ.NextVal ... from dual", nvl, decode, trim); each
 * backend translates what its database cannot take.
 *
 * On SQLite a sequence is a row of the table hisdb_sequences(name, value),
 * made on first use: value is the last number handed out, and a sequence not
 * in the table starts at 1; a host seeds one by inserting its row. The row
 * rolls back with the transaction, but a connection never hands out a number
 * twice. A double with a whole value is bound as an integer, so that a text
 * column stores "100", not "100.0".
 *
 * On PostgreSQL a sequence is the database's own (CREATE SEQUENCE), drawn with
 * nextval; dual, nvl and decode are the database's too (the orafce extension,
 * or definitions of the host's schema). A statement that fails there undoes
 * only itself and the transaction goes on, as on SQLite: the port runs each
 * statement of a transaction under a savepoint.
 *
 * Stored procedures are called by name with named, typed parameters. A SQLite
 * host has no procedures, so it registers each one as a callback. On
 * PostgreSQL a procedure is a function with OUT parameters (or a procedure),
 * called with its inputs in named notation; names are not quoted, so they
 * match the way the database folded them when the function was created.
 *
 * All texts crossing this interface are UTF-8. Every function that can fail
 * returns a status; hisdb_errmsg() gives the database's own text.
 */
#ifndef HISDB_H
#define HISDB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(HISDB_BUILDING)
#define HISDB_API __declspec(dllexport)
#else
#define HISDB_API __declspec(dllimport)
#endif
#else
#define HISDB_API __attribute__((visibility("default")))
#endif

typedef struct hisdb hisdb;
typedef struct hisdb_stmt hisdb_stmt;
typedef struct hisdb_params hisdb_params;

/* Status codes. */
#define HISDB_OK 0
#define HISDB_ERROR 1    /* the database refused; see hisdb_errmsg */
#define HISDB_MISUSE 2   /* null or unknown handle, bad argument */
#define HISDB_NOTFOUND 3 /* no such parameter, column or procedure */
#define HISDB_ROW 100    /* hisdb_step: a row is ready */
#define HISDB_DONE 101   /* hisdb_step: no more rows */

/* Value types (columns and procedure parameters). */
#define HISDB_NULL 0
#define HISDB_INTEGER 1
#define HISDB_FLOAT 2
#define HISDB_TEXT 3

/* Procedure parameter directions. */
#define HISDB_IN 1
#define HISDB_OUT 2
#define HISDB_INOUT 3

/* ---- connections -------------------------------------------------------- */

/* Opens "sqlite:PATH", "sqlite::memory:", a PostgreSQL connection URI
 * ("postgresql://user:password@host:port/dbname?param=value", as libpq reads
 * it; "postgres://" too) or "odbc:" followed by an ODBC connection string as
 * the driver manager takes it ("odbc:DSN=HIS;UID=...;PWD=...",
 * "odbc:Driver=/path/to/driver.so;..."; see hisdb_adopt_odbc). The
 * connection is owned by the handle and closed by hisdb_close. A PostgreSQL
 * connection talks UTF-8. A SQLite file is put in WAL mode, and a write
 * waits up to 5 s for another connection's (also when its transaction has
 * read before). */
HISDB_API int hisdb_open(const char* uri, hisdb** out);

/* Wraps a connection the host already opened (a sqlite3*). The host keeps
 * ownership: hisdb_close releases the wrapper only. */
HISDB_API int hisdb_adopt_sqlite(void* sqlite3_connection, hisdb** out);

/* Wraps a PostgreSQL connection the host already opened (a libpq PGconn*,
 * which must be open). The host keeps ownership: hisdb_close releases the
 * wrapper, deallocates the statements the port prepared on the connection
 * and gives it back the client encoding it had (the port sets UTF8 while it
 * holds it). A transaction the host has open is the one the libraries work
 * in. */
HISDB_API int hisdb_adopt_pg(void* pgconn, hisdb** out);

/* Wraps an ODBC connection the host already opened (an SQLHDBC, connected).
 * The host keeps ownership: hisdb_close frees the statements the port made
 * on it and leaves it connected.
 *
 * Through ODBC the statements follow the server the driver reports
 * (SQL_DBMS_NAME, see hisdb_dbms): PostgreSQL and SQLite get the
 * translations of their native backends; Oracle, and any other server, gets
 * the texts as written, with the named parameters bound as "?" markers.
 * Texts cross the driver's narrow (char) interface as UTF-8. The port works
 * with autocommit off, so that the COMMIT and Rollback statements end its
 * transactions. A connection adopted with autocommit off may hold a
 * transaction of the host's: the libraries work in it (hisdb_in_transaction
 * says 1 until a COMMIT or Rollback). One adopted in autocommit mode is
 * switched to manual commit, and hisdb_close switches it back only when no
 * transaction of the port's is open, since switching commits what is open.
 * A statement that fails undoes only itself where the server does so
 * (Oracle; the PostgreSQL driver's default statement-level rollback).
 * Procedures are called through the ODBC call escape, their parameters
 * taken from the server's catalogue (SQLProcedureColumns); a database
 * function cannot be registered (hisdb_register_function refuses). A SQLite
 * database reached through the SQLite ODBC driver gets nvl, decode and the
 * sequences from the port's helper extension, which the driver loads
 * ("LoadExt=.../libhisdb_sqlite_helpers.so" in the connection string). */
HISDB_API int hisdb_adopt_odbc(void* sqlhdbc, hisdb** out);

HISDB_API int hisdb_close(hisdb* db);

/* 1 when db is a live handle made by this library, 0 otherwise. Never
 * dereferences an unknown pointer, so a stale or foreign value is safe. */
HISDB_API int hisdb_is_valid(const hisdb* db);

/* Text of the last failure on this connection ("" when none). Valid until the
 * next call on the same connection. */
HISDB_API const char* hisdb_errmsg(const hisdb* db);

/* Text of the last failure of hisdb_open/hisdb_adopt_* on this thread. */
HISDB_API const char* hisdb_open_errmsg(void);

/* The five-character SQLSTATE of the last failure on this connection, or of
 * the last failed hisdb_open/hisdb_adopt_* on this thread; "" when the
 * database gave none (SQLite's native backend never does). */
HISDB_API const char* hisdb_sqlstate(const hisdb* db);
HISDB_API const char* hisdb_open_sqlstate(void);

/* Name of the backend: "sqlite", "postgresql" or "odbc". */
HISDB_API const char* hisdb_backend(const hisdb* db);

/* The database server behind the connection, in lower case: "sqlite" and
 * "postgresql" for the native backends; through ODBC the name the driver
 * reports for it ("postgresql", "sqlite", "oracle" ...). "" for an invalid
 * handle. */
HISDB_API const char* hisdb_dbms(const hisdb* db);

/* Runs one statement without parameters and discards any rows. */
HISDB_API int hisdb_exec(hisdb* db, const char* sql);

/* Rows changed by the last INSERT/UPDATE/DELETE. */
HISDB_API int64_t hisdb_changes(hisdb* db);

/* 1 while a transaction is open on the connection. */
HISDB_API int hisdb_in_transaction(hisdb* db);

/* ---- statements --------------------------------------------------------- */

HISDB_API int hisdb_prepare(hisdb* db, const char* sql, hisdb_stmt** out);

/* Parameters are bound by name without the colon, case-insensitively. Binding
 * a name the statement does not use gives HISDB_NOTFOUND. */
HISDB_API int hisdb_bind_text(hisdb_stmt* st, const char* name, const char* utf8);
HISDB_API int hisdb_bind_double(hisdb_stmt* st, const char* name, double value);
HISDB_API int hisdb_bind_int64(hisdb_stmt* st, const char* name, int64_t value);
HISDB_API int hisdb_bind_null(hisdb_stmt* st, const char* name);

/* HISDB_ROW, HISDB_DONE or an error. */
HISDB_API int hisdb_step(hisdb_stmt* st);

HISDB_API int hisdb_column_count(hisdb_stmt* st);
HISDB_API const char* hisdb_column_name(hisdb_stmt* st, int index);
/* Index of a column by name, case-insensitively; -1 when absent. */
HISDB_API int hisdb_column_index(hisdb_stmt* st, const char* name);
HISDB_API int hisdb_column_type(hisdb_stmt* st, int index);
/* The value as text: numbers in the shortest general form of at most 15
 * significant digits (100, 12.5, 0.01), NULL as "". Valid until the next step. */
HISDB_API const char* hisdb_column_text(hisdb_stmt* st, int index);
/* The value as a number: text is converted tolerantly (blank or not a number
 * gives 0), NULL gives 0. */
HISDB_API double hisdb_column_double(hisdb_stmt* st, int index);

HISDB_API int hisdb_finalize(hisdb_stmt* st);

/* ---- stored procedures -------------------------------------------------- */

/* A parameter set: named, typed values with a direction. Names compare
 * case-insensitively. */
HISDB_API hisdb_params* hisdb_params_new(void);
HISDB_API void hisdb_params_free(hisdb_params* p);
HISDB_API int hisdb_params_set_text(hisdb_params* p, const char* name, int direction,
                                    const char* utf8);
HISDB_API int hisdb_params_set_double(hisdb_params* p, const char* name, int direction,
                                      double value);
HISDB_API int hisdb_params_set_int64(hisdb_params* p, const char* name, int direction,
                                     int64_t value);
/* Declares a parameter of the given type with a NULL value (an output the
 * procedure fills in). */
HISDB_API int hisdb_params_declare(hisdb_params* p, const char* name, int direction, int type);
HISDB_API int hisdb_params_count(const hisdb_params* p);
HISDB_API const char* hisdb_params_name(const hisdb_params* p, int index);
HISDB_API int hisdb_params_direction(const hisdb_params* p, int index);
/* Declared type of a parameter; HISDB_NOTFOUND-style -1 when absent. */
HISDB_API int hisdb_params_type(const hisdb_params* p, const char* name);
/* 1 when the value is NULL or the parameter absent. */
HISDB_API int hisdb_params_is_null(const hisdb_params* p, const char* name);
/* Text form of a value (numbers as hisdb_column_text formats them); "" when
 * NULL or absent. */
HISDB_API const char* hisdb_params_text(const hisdb_params* p, const char* name);
HISDB_API double hisdb_params_double(const hisdb_params* p, const char* name);

/* A procedure registered by a host that has no stored procedures of its own.
 * It reads its inputs from params and writes its outputs into them (by name,
 * with hisdb_params_set_*; the direction given there is ignored). It may run
 * statements on db. It returns HISDB_OK, or an error status after setting
 * the error text with hisdb_params_fail. */
typedef int (*hisdb_procedure_fn)(hisdb* db, hisdb_params* params, void* user);

HISDB_API int hisdb_register_procedure(hisdb* db, const char* name, hisdb_procedure_fn fn,
                                       void* user);

/* A database function callable from SQL, registered by a host whose database
 * cannot define its own (SQLite; a PostgreSQL connection refuses with
 * HISDB_MISUSE). The arguments arrive in params named "1".."n"; the
 * function sets its value under the name "result" (left unset: NULL). It
 * returns HISDB_OK, or an error status after hisdb_params_fail. nargs -1
 * accepts any number of arguments. */
typedef int (*hisdb_function_fn)(hisdb* db, hisdb_params* args, void* user);

HISDB_API int hisdb_register_function(hisdb* db, const char* name, int nargs,
                                      hisdb_function_fn fn, void* user);

/* Sets the error text a failing procedure reports to its caller. */
HISDB_API void hisdb_params_fail(hisdb_params* p, const char* message);

/* Calls a procedure by name (case-insensitively): a registered callback
 * first, else the database's own. On success the outputs are in params (on
 * PostgreSQL also outputs the caller did not declare, under the database's
 * spelling of their names). A procedure the database does not have gives
 * HISDB_NOTFOUND. */
HISDB_API int hisdb_call(hisdb* db, const char* procedure, hisdb_params* params);

/* ---- tracing ------------------------------------------------------------ */

/* Kinds of traced event. */
#define HISDB_TRACE_STATEMENT 1 /* a statement starts an execution */
#define HISDB_TRACE_PROCEDURE 2 /* hisdb_call */
#define HISDB_TRACE_COMMIT 3    /* a COMMIT statement, whether a transaction was open or not */
#define HISDB_TRACE_ROLLBACK 4  /* a Rollback statement, likewise */
#define HISDB_TRACE_RETURN 5    /* hisdb_call returned HISDB_OK (after the call) */
/* Or-ed into the kind of an event that happens while a host callback (a
 * registered procedure or database function) runs on the connection: work
 * the callback does on behalf of the statement or call traced before it. */
#define HISDB_TRACE_NESTED 0x100

/* Called once per event, before the database runs it (HISDB_TRACE_RETURN:
 * after). text is the statement as the caller wrote it (before translation),
 * the procedure's name as called, or the COMMIT/Rollback statement. values:
 * for a statement the parameters bound while the trace was set, by name and
 * type (the type of the last bind); for a procedure a copy of the parameter
 * set as passed, and for its return a copy holding its outputs; NULL for
 * COMMIT/Rollback. Both are valid for the duration of the call only; read
 * values with hisdb_params_*. The callback must not run anything on db. */
typedef void (*hisdb_trace_fn)(void* ctx, const char* text, int kind, const hisdb_params* values);

/* Sets the connection's trace (fn NULL removes it). Without one the port
 * does no tracing work at all. */
HISDB_API int hisdb_set_trace(hisdb* db, hisdb_trace_fn fn, void* ctx);

#ifdef __cplusplus
}
#endif

#endif /* HISDB_H */
