// The one place that knows every backend by its URI scheme.
#include "db/ascii_case.h"
#include "db/backend.h"
#include "db/error.h"
#include "db/sqlite/sqlite_backend.h"

namespace hisdb_core {

std::unique_ptr<Backend> open_backend(std::string_view uri) {
    constexpr std::string_view sqlite_scheme = "sqlite:";
    if (uri.size() >= sqlite_scheme.size() &&
        iequals(uri.substr(0, sqlite_scheme.size()), sqlite_scheme)) {
        return sqlite::open(uri.substr(sqlite_scheme.size()));
    }
    const auto colon = uri.find(':');
    const std::string scheme(colon == std::string_view::npos ? uri : uri.substr(0, colon));
    throw Error(HISDB_MISUSE, "unsupported database URI scheme \"" + scheme + "\"");
}

}  // namespace hisdb_core
