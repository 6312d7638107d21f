// A procedure's or parameter's name goes into a statement text unquoted, so
// it must be a plain identifier: letters, digits, '_' and '$' (and any
// UTF-8), not starting with a digit or '$'. A procedure may carry its
// schema (SCHEMA.NAME) when `qualified`.
#pragma once

#include <string_view>

namespace hisdb_core {

inline bool plain_identifier(std::string_view name, bool qualified) {
    const auto start = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    };
    bool at_start = true;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (qualified && c == '.' && !at_start) {
            at_start = true;
            continue;
        }
        const bool ok = start(c) || (!at_start && ((c >= '0' && c <= '9') || c == '$'));
        if (!ok) return false;
        at_start = false;
    }
    return !at_start;
}

}  // namespace hisdb_core
