/*
 * Hands the text to the shared percent encoder, telling it to leave the five punctuation marks ! '
 * ( ) * as they stand.
 */
#include "medtide/adapters/vm_settlement/uri_component.h"

#include "common/percent_encoding.h"

namespace medtide::adapters::vm_settlement {

std::string encodeURIComponent(std::string_view ASrc) {
    return text::percent_encoded(ASrc, "!'()*");
}

}  // namespace medtide::adapters::vm_settlement
