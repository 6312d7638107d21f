/*
 * Turns a failed ODBC call into the port's error. read_diagnostic pulls the first diagnostic
 * record of a handle, operator_message strips the driver's decorations from its text, and fail
 * combines the two into a thrown Error that carries the SQLSTATE. connection_lost sorts SQLSTATEs
 * by their class.
 */
#include "db/odbc/odbc_diagnostics.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "db/error.h"
#include "hisdb.h"

namespace hisdb_core::odbc {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

Diagnostic read_diagnostic(short handle_type, void* handle) {
    Diagnostic d;
    // A null handle gives an empty Diagnostic: no SQLSTATE and no message.
    if (!handle) return d;
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> text(1024);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(handle_type, handle, 1, state, &native, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    // A message that did not fit is read again into a buffer sized from the reported length. For
    // example, a 1500-byte text reports length 1500, which is at least 1024, so the second read
    // uses 1501 bytes.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
        text.resize(static_cast<std::size_t>(length) + 1);
        rc = SQLGetDiagRec(handle_type, handle, 1, state, &native, text.data(),
                           static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return d;
    d.sqlstate.assign(reinterpret_cast<const char*>(state), 5);
    // A NUL inside the first five characters means the driver wrote no full SQLSTATE, and it is
    // kept as "".
    if (d.sqlstate.find('\0') != std::string::npos) d.sqlstate.clear();
    const auto size = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                            text.size() - 1);
    d.message.assign(reinterpret_cast<const char*>(text.data()), size);
    return d;
}

std::string operator_message(std::string_view raw) {
    std::string_view s = trim(raw);
    // "[vendor][component]..." prefixes, each a bracketed run at the start.
    while (!s.empty() && s.front() == '[') {
        const auto close = s.find(']');
        if (close == std::string_view::npos) break;
        s.remove_prefix(close + 1);
    }
    s = trim(s);
    // At most one severity word is removed. Example: "[A][B]ERROR:  x does not exist\nHINT: y"
    // becomes "x does not exist".
    for (std::string_view severity : {"ERROR:", "FATAL:", "PANIC:"}) {
        if (starts_with(s, severity)) {
            s = trim(s.substr(severity.size()));
            break;
        }
    }
    // The PostgreSQL driver's own closing line (after a ";"), and the
    // server's further lines after the primary message.
    if (const auto at = s.find(";\nError while executing the query"); at != std::string_view::npos) {
        s = s.substr(0, at);
    }
    for (std::string_view tail : {"\nDETAIL:", "\nHINT:", "\nCONTEXT:", "\nQUERY:"}) {
        const auto at = s.find(tail);
        if (at != std::string_view::npos) s = s.substr(0, at);
    }
    s = trim(s);
    // If stripping leaves nothing, as with "[A]", the trimmed raw text is returned instead.
    return s.empty() ? std::string(trim(raw)) : std::string(s);
}

void fail(short handle_type, void* handle, std::string_view doing) {
    const Diagnostic d = read_diagnostic(handle_type, handle);
    std::string message = operator_message(d.message);
    // If the driver gave no text, the message comes from `doing`, for example "ODBC commit
    // failed".
    if (message.empty()) message = "ODBC " + std::string(doing) + " failed";
    throw Error(HISDB_ERROR, message, d.sqlstate);
}

bool connection_lost(std::string_view sqlstate) {
    // Only the class prefix "08" is checked. An empty SQLSTATE is never counted as a lost
    // connection.
    return starts_with(sqlstate, "08");
}

}  // namespace hisdb_core::odbc
