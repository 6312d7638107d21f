// What the transaction query export hands a channel's stand-alone order
// query: the order asked about, its serials and where to ask.
#pragma once

#include <string_view>

namespace paxtide::channels {

struct OrderQuery {
    std::string_view ADDLSH0;   // the hospital's order serial
    std::string_view APTLSH0;   // the platform's serial
    std::string_view AQDLSH0;   // the channel's serial
    std::string_view AInData;   // the caller's input text
    std::string_view AUrlStr;   // the service address
    std::string_view AAppID;    // the hospital's id at the platform
    std::string_view APayType;  // the platform's pay type, where it wants one
    std::string_view ASFXSJG;   // "Y": show the result to the operator
};

}  // namespace paxtide::channels
