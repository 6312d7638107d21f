// Reading a platform's XML reply wherever its elements stand: the replies
// that name their values by element and do not fix the elements' places.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace paxtide::channels {

// The reply (UTF-8) as an XML document; false when it is not one.
bool load_reply_xml(pugi::xml_document& doc, std::string_view xml);

// The trimmed text of the first element of that name, in document order;
// empty when there is none.
std::string first_element_text(const pugi::xml_document& doc, std::string_view name);

// The same of a reply not yet read: empty when there is none, the name is
// empty or the reply is not XML.
std::string reply_element_text(std::string_view xml, std::string_view name);

}  // namespace paxtide::channels
