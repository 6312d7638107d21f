/*
 * Builds the driver paths and ODBC connection strings the odbc tests open. Each driver path comes
 * from its environment variable or the configured build value, and it must be readable. On every
 * failure the functions return "" and leave the reason in why_not. postgres_connection parses the
 * scratch database's URI with libpq and rewrites its host, port, dbname, user and password as
 * driver attributes. The *_uri functions only add the "odbc:" prefix.
 */
#include "odbc_drivers.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

namespace odbc_testing {
namespace {

std::string driver(const char* variable, const char* configured, const char* package,
                   std::string& why_not) {
    // A set but empty variable counts as unset, so the configured path is used. Otherwise the
    // variable wins even when the path it names is unreadable.
    const char* chosen = std::getenv(variable);
    const std::string path = chosen && *chosen ? chosen : configured;
    if (path.empty() || ::access(path.c_str(), R_OK) != 0) {
        why_not = std::string("no ODBC driver ") + (path.empty() ? "found" : "at " + path) +
                  " (Debian package " + package + ", or set " + variable + ")";
        return "";
    }
    return path;
}

// A value in a connection string, braced when it holds what would end it.
std::string attribute(const std::string& key, const std::string& value) {
    // A value holding none of ; { } = or space is written bare, as in "Port=5432;". Any other
    // value is braced, so a host "/tmp/a b" becomes "Servername={/tmp/a b};".
    if (value.find_first_of(";{}= ") == std::string::npos) return key + "=" + value + ";";
    return key + "={" + value + "};";
}

}  // namespace

std::string postgres_driver(std::string& why_not) {
    return driver("PAXTIDE_ODBC_PG_DRIVER", PAX_ODBC_PG_DRIVER, "odbc-postgresql", why_not);
}

std::string sqlite_driver(std::string& why_not) {
    return driver("PAXTIDE_ODBC_SQLITE_DRIVER", PAX_ODBC_SQLITE_DRIVER, "libsqliteodbc", why_not);
}

std::string sqlite_helpers() {
    return HISDB_SQLITE_HELPERS;
}

std::string postgres_connection(const pg_testing::ScratchDatabase& database,
                                std::string& why_not) {
    const std::string path = postgres_driver(why_not);
    if (path.empty()) return "";
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(database.uri().c_str(), &error);
    if (!options) {
        why_not = error ? error : "the server's URI cannot be read";
        PQfreemem(error);
        return "";
    }
    std::map<std::string, std::string> given;
    // libpq's option array ends at an entry with a null keyword. Only options with a non-empty
    // value are kept, so a URI without a port yields no Port attribute.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && *o->val) given[o->keyword] = o->val;
    }
    // Freed only after every value has been copied into std::string, so nothing below points into
    // options.
    PQconninfoFree(options);
    std::string out = attribute("Driver", path);
    // A host that is a directory is the server's unix socket.
    if (given.count("host")) out += attribute("Servername", given["host"]);
    if (given.count("port")) out += attribute("Port", given["port"]);
    // Database is always written, unlike the other attributes; with no dbname in the URI its value
    // is empty.
    out += attribute("Database", given["dbname"]);
    if (given.count("user")) out += attribute("UID", given["user"]);
    if (given.count("password")) out += attribute("PWD", given["password"]);
    return out;
}

std::string postgres_uri(const pg_testing::ScratchDatabase& database, std::string& why_not) {
    const std::string connection = postgres_connection(database, why_not);
    return connection.empty() ? "" : "odbc:" + connection;
}

std::string sqlite_uri(const std::string& file, std::string& why_not) {
    const std::string path = sqlite_driver(why_not);
    if (path.empty()) return "";
    return "odbc:" + attribute("Driver", path) + attribute("Database", file) +
           attribute("LoadExt", sqlite_helpers());
}

}  // namespace odbc_testing
