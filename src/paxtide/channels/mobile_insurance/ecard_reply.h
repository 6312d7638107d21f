// The card holder an insurance e-card authorisation returns: the platform's
// JSON reply carries it in its member data, as an object or as a text that
// holds the object. Pure text work, so that any reply can be read without a
// database.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::mobile_insurance {

struct CardHolder {
    bool read = false;
    std::string idType, idNo, userName, userSex, mobilePhone, birthday, telephone, address,
        workUnit, cardType, cardNo;
};

// The holder in the reply's data member (or, in a reply without one, the
// first member that is an object or a text holding one). Values trimmed;
// numbers in their JSON form. `read` false (everything empty) when the reply
// holds no such object.
CardHolder read_card_holder(std::string_view reply);

}  // namespace paxtide::channels::mobile_insurance
