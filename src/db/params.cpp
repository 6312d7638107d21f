/*
 * Keeps a call's named parameters in the order they were first set, converting each value once
 * into text, double and int64. Lookups scan linearly and ignore ASCII case. Every setter goes
 * through slot, which finds or appends an entry. Appending to the vector can reallocate it, so a
 * pointer returned by find or slot is invalid after a later setter adds a new name.
 */
#include "db/params.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "db/ascii_case.h"
#include "db/value_text.h"
#include "hisdb.h"

namespace hisdb_core {
namespace {

bool valid_direction(int d) {
    return d == HISDB_IN || d == HISDB_OUT || d == HISDB_INOUT;
}

bool valid_type(int t) {
    return t == HISDB_INTEGER || t == HISDB_FLOAT || t == HISDB_TEXT;
}

// NaN becomes 0; ±9.2e18 bounds sit just inside int64's range.
int64_t to_integer(double v) {
    // Saturate instead of the undefined conversion of a huge or NaN value.
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

}  // namespace

// Returns the first entry whose name matches ignoring case, so "Id" finds "ID".
const ParamValue* ParamSet::find(std::string_view name) const {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const ParamValue& p) { return iequals(p.name, name); });
    return it == items_.end() ? nullptr : &*it;
}

ParamValue* ParamSet::find(std::string_view name) {
    return const_cast<ParamValue*>(std::as_const(*this).find(name));
}

ParamValue* ParamSet::slot(std::string_view name, int direction, int type) {
    // An existing name is returned before any validation. The direction and type passed in are
    // then ignored, so set_double on a TEXT parameter keeps its type TEXT.
    if (ParamValue* p = find(name)) return p;
    if (name.empty() || !valid_direction(direction) || !valid_type(type)) return nullptr;
    ParamValue& p = items_.emplace_back();
    p.name = std::string(name);
    p.direction = direction;
    p.type = type;
    return &p;
}

bool ParamSet::set_text(std::string_view name, int direction, std::string_view utf8) {
    ParamValue* p = slot(name, direction, HISDB_TEXT);
    if (!p) return false;
    p->null = false;
    p->text = std::string(utf8);
    // The number and integer forms are derived from the text, and the integer form is saturated by
    // to_integer.
    p->number = text_number(utf8);
    p->integer = to_integer(p->number);
    return true;
}

bool ParamSet::set_double(std::string_view name, int direction, double value) {
    ParamValue* p = slot(name, direction, HISDB_FLOAT);
    if (!p) return false;
    p->null = false;
    p->text = real_text(value);
    p->number = value;
    p->integer = to_integer(value);
    return true;
}

bool ParamSet::set_int64(std::string_view name, int direction, int64_t value) {
    ParamValue* p = slot(name, direction, HISDB_INTEGER);
    if (!p) return false;
    p->null = false;
    p->text = integer_text(value);
    // Above 2^53 the double form can differ from the exact integer.
    p->number = static_cast<double>(value);
    p->integer = value;
    return true;
}

bool ParamSet::set_null(std::string_view name, int direction, int type) {
    ParamValue* p = slot(name, direction, type);
    if (!p) return false;
    // All three forms are cleared so that reading a NULL gives "" or 0.
    p->null = true;
    p->text.clear();
    p->number = 0;
    p->integer = 0;
    return true;
}

}  // namespace hisdb_core
