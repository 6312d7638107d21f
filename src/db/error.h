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
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace hisdb_core
