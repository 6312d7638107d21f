/*
 * Forwards value-to-text and text-to-number conversions to the shared number-text helpers.
 */
#include "db/value_text.h"

#include "common/number_text.h"

namespace hisdb_core {

std::string integer_text(int64_t value) {
    return std::to_string(value);
}

std::string real_text(double value) {
    return text::FloatTostr_bd(value);
}

double text_number(std::string_view text) {
    return text::strToFloat_bd(text);
}

}  // namespace hisdb_core
