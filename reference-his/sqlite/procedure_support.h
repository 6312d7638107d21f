// What the reference procedures share: reading a text input, writing numbers
// and amounts as the hospital's tables keep them, and one value of a select.
#pragma once

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"
#include "hisdb.h"

namespace refhis::sqlite_ref {

// A text input, trimmed.
inline std::string text_in(hisdb_params* p, const char* name) {
    return text::Trim(hisdb_params_text(p, name));
}

// Binds each named parameter of a statement from the procedure's input of
// the same name with "P" before it: texts trimmed, numbers as they came.
inline void bind_texts(db::Query& q, hisdb_params* p, std::initializer_list<const char*> names) {
    for (const char* name : names) q.param(name, text_in(p, ("P" + std::string(name)).c_str()));
}
inline void bind_numbers(db::Query& q, hisdb_params* p, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        q.param(name, hisdb_params_double(p, ("P" + std::string(name)).c_str()));
    }
}

inline std::string number_text(double value) {
    return text::FloatTostr_bd(value);
}

// An amount as a positive text with two decimals.
inline std::string amount_text(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(amount));
    return buffer;
}

// The trimmed column of the first row of a select; empty without a row.
inline std::string first_text(db::Query& q, const std::string& sql, const char* column) {
    q.set_sql(sql);
    q.open();
    std::string value = q.eof() ? "" : text::Trim(q.field(column).as_string());
    q.close();
    return value;
}

}  // namespace refhis::sqlite_ref
