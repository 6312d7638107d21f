// The named, typed values of a procedure call (the inside of hisdb_params).
// Each value is kept both as text and as a number, converted once when it is
// set, so that reading either form is cheap and gives the same text a column
// of that value would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hisdb_core {

struct ParamValue {
    std::string name;
    int direction = 0;  // HISDB_IN, HISDB_OUT, HISDB_INOUT
    int type = 0;       // declared: HISDB_INTEGER, HISDB_FLOAT or HISDB_TEXT
    bool null = true;
    std::string text;
    double number = 0;
    int64_t integer = 0;
};

class ParamSet {
public:
    const ParamValue* find(std::string_view name) const;
    ParamValue* find(std::string_view name);
    const std::vector<ParamValue>& items() const { return items_; }

    // A new name is added with the given direction and the setter's type; an
    // existing one keeps its direction and declared type and takes the value.
    // false: a new name with an invalid direction or type.
    bool set_text(std::string_view name, int direction, std::string_view utf8);
    bool set_double(std::string_view name, int direction, double value);
    bool set_int64(std::string_view name, int direction, int64_t value);
    bool set_null(std::string_view name, int direction, int type);

    // The error text a failing procedure reports.
    std::string failure;

private:
    ParamValue* slot(std::string_view name, int direction, int type);

    std::vector<ParamValue> items_;
};

}  // namespace hisdb_core
