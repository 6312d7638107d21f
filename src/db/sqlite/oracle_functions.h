// The functions the hospital's texts use that SQLite does not have: nvl,
// decode, and the sequence functions the dialect turns SEQ.NextVal and
// SEQ.CurrVal into.
//
// Sequences live in the table hisdb_sequences(name, value), made on first
// use; value is the last number handed out, and a sequence not in the table
// starts at 1. A host seeds a sequence by inserting its row (names compare
// without letter case; the port writes them in upper case). The table is
// ordinary data, so a rollback also rolls the row back; the connection still
// never hands out a number twice, because it remembers the highest one it
// gave.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct sqlite3;

namespace hisdb_core::sqlite {

inline constexpr const char* nextval_function = "hisdb_nextval";
inline constexpr const char* currval_function = "hisdb_currval";

// Per connection: the last number handed out per sequence (upper-case name).
struct SequenceState {
    std::unordered_map<std::string, int64_t> issued;
};

// Both throw hisdb_core::Error with SQLite's text on failure. The state must
// outlive the registration.
void register_functions(sqlite3* db, SequenceState* sequences);
void unregister_functions(sqlite3* db);

}  // namespace hisdb_core::sqlite
