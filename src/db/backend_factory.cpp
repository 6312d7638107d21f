// The one place that knows every backend by its URI scheme.
#include "db/ascii_case.h"
#include "db/backend.h"
#include "db/error.h"
#include "db/odbc/odbc_backend.h"
#include "db/postgres/pg_backend.h"
#include "db/sqlite/sqlite_backend.h"

namespace hisdb_core {
namespace {

bool has_scheme(std::string_view uri, std::string_view scheme) {
    return uri.size() >= scheme.size() && iequals(uri.substr(0, scheme.size()), scheme);
}

}  // namespace

std::unique_ptr<Backend> open_backend(std::string_view uri) {
    constexpr std::string_view sqlite_scheme = "sqlite:";
    if (has_scheme(uri, sqlite_scheme)) return sqlite::open(uri.substr(sqlite_scheme.size()));
    // libpq reads the whole URI itself; it knows both spellings.
    if (has_scheme(uri, "postgresql://") || has_scheme(uri, "postgres://")) {
        return postgres::open(uri);
    }
    // Whatever follows is the driver manager's connection string.
    constexpr std::string_view odbc_scheme = "odbc:";
    if (has_scheme(uri, odbc_scheme)) return odbc::open(uri.substr(odbc_scheme.size()));
    const auto colon = uri.find(':');
    const std::string scheme(colon == std::string_view::npos ? uri : uri.substr(0, colon));
    throw Error(HISDB_MISUSE, "unsupported database URI scheme \"" + scheme + "\"");
}

}  // namespace hisdb_core
