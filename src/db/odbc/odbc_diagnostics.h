// What an ODBC driver says when a call fails: its SQLSTATE and its message,
// turned into the port's error.
#pragma once

#include <string>
#include <string_view>

namespace hisdb_core::odbc {

struct Diagnostic {
    std::string sqlstate;  // five characters, "" when the driver gave none
    std::string message;   // as the driver wrote it
};

// The first diagnostic record of a handle (SQL_HANDLE_ENV, _DBC or _STMT).
Diagnostic read_diagnostic(short handle_type, void* handle);

// The message a hospital's operator and log should see. Drivers prefix
// their text with the components it passed through ("[unixODBC][Driver
// Manager]", "[Oracle][ODBC][Ora]", "[SQLite]"); the PostgreSQL driver adds
// the server's severity ("ERROR: "), the server's DETAIL/HINT/CONTEXT lines
// and a line of its own ("Error while executing the query"). What is left is
// the database's own sentence, as the native backends report it. Never
// empty when the input has text.
std::string operator_message(std::string_view driver_message);

// Throws Error(HISDB_ERROR) with the handle's diagnostic (the operator
// message and the SQLSTATE); `doing` names the call when the driver says
// nothing.
[[noreturn]] void fail(short handle_type, void* handle, std::string_view doing);

// SQLSTATE classes that mean the connection itself is gone.
bool connection_lost(std::string_view sqlstate);

}  // namespace hisdb_core::odbc
