// Reading the host's composite arguments: key texts ("<KEY>value</KEY>" per
// value) and the patient parameter of the upload entry points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace medtide {

// The value of KEY: the text between the first opening tag "<KEY>" and the
// closing tag "</KEY>" that follows it, trimmed; the word null in any letter
// case, a missing key and a tag without its partner all read as empty.
std::string read_key(std::string_view key_text, std::string_view key);

// The value of KEY as a number (strToFloat_bd: empty or malformed gives 0).
double read_number_key(std::string_view key_text, std::string_view key);

// The value of KEY when it is a whole number (optional sign and digits only,
// within the range of a window handle); otherwise 0.
std::intptr_t read_whole_number_key(std::string_view key_text, std::string_view key);

// The patient parameter "BRID00|ZYH000|ZYID00|JZDH00|selector": each field
// trimmed, the numeric ones converted with strToFloat_bd. Missing fields are
// empty or 0.
struct PatientParameter {
    double BRID00 = 0;
    std::string ZYH000;
    double ZYID00 = 0;
    double JZDH00 = 0;
    std::string BRCS05;
};
PatientParameter split_patient_parameter(std::string_view PZYBRXX);

}  // namespace medtide
