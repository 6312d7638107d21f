/*
 * Reads tagged values through the text helpers once the raw value passes a check for tag
 * characters, and checks folder names.
 */
#include "common/tagged_parameters.h"

#include "common/number_text.h"
#include "common/text_helpers.h"

namespace text {

std::string TaggedParameters::text(std::string_view name) {
    const std::string key(name);
    const std::string raw = getMidStrByTwoSubStr(text_, "<" + key + ">", "</" + key + ">");
    // For example, reading A from <A><B>1</B></A> gives the raw value <B>1</B>, so A is refused,
    // and it is recorded again on each later read.
    if (raw.find_first_of("<>") != std::string::npos) {
        refused_.push_back(key);
        return {};
    }
    return getElementValueFromXML(text_, key);
}

double TaggedParameters::number(std::string_view name) {
    return strToFloat_bd(text(name));
}

bool plain_folder_name(std::string_view name) {
    const std::string folder = Trim(name);
    if (folder.empty()) return true;
    return folder.find_first_of("/\\:") == std::string::npos && folder != "." && folder != "..";
}

}  // namespace text
