// The one exception type inside the database port. It carries the status the
// C API returns and the text hisdb_errmsg() shows (for database failures, the
// database's own message).
#pragma once

#include <stdexcept>
#include <string>

#include "hisdb.h"

namespace hisdb_core {

class Error : public std::runtime_error {
public:
    Error(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    // A failure the database reported with its five-character SQLSTATE.
    Error(int status, const std::string& message, std::string sqlstate)
        : std::runtime_error(message), status_(status), sqlstate_(std::move(sqlstate)) {}
    int status() const { return status_; }
    // "" when the failure has none (a misuse, a failure of the port itself).
    const std::string& sqlstate() const { return sqlstate_; }

private:
    int status_;
    std::string sqlstate_;
};

}  // namespace hisdb_core
