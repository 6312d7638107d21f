// Small conversions the flows use to turn context fields into message text
// and back. None of them throws.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Blanks and control characters at both ends removed (as the host's Trim).
std::string Trim(std::string_view s);

// Pads with C in front (Lpad) or behind (rpad) up to iWidth characters; a
// longer text is returned unchanged.
std::string Lpad(std::string_view S, int iWidth, char C);
std::string rpad(std::string_view S, int iWidth, char C);

// The trimmed value when it is not empty, otherwise the replacement as given.
std::string NullValue(std::string_view AValue, std::string_view AStr);

// The text between the first APreStr and the first APostStr (both searched
// from the start).
std::string getMidStrByTwoSubStr(std::string_view AMyString, std::string_view APreStr,
                                 std::string_view APostStr);

// Content of the first <name>...</name> of an element-tagged text, trimmed;
// "null" in any letter case counts as empty.
std::string getElementValueFromXML(std::string_view AXMLstr, std::string_view AeleStr);

// AXmlStr followed by <ANAME00>trimmed AVALUE0</ANAME00>, the value escaped
// as XML text so that a "<" or "&" in a name or remark cannot break the
// message; getElementValueFromXML reads it back unescaped.
std::string setElementValueFromXML(std::string_view AXmlStr, std::string_view ANAME00,
                                   std::string_view AVALUE0);

// The IndexStr-th (from 1) field of a separated text.
std::string ReturnIndexEh(std::string_view Str, std::string_view separator, int IndexStr);

// Text form of the top-level member AJsonBM of a JSON object, trimmed; empty
// when absent, when the text is not JSON or when it nests deeper than any
// reply does (json_nesting.h).
std::string Get_SuperJson_values(std::string_view AJsonStr, std::string_view AJsonBM);

// ASCII letters changed in case; every other byte (GBK text included) kept.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// XML text: "&", "<" and ">" as entities, and back (the five predefined
// entities; anything else is left as it stands).
std::string xml_escape(std::string_view s);
std::string xml_unescape(std::string_view s);

// The inside of a JSON string: quote, backslash and control characters
// escaped; every other byte (UTF-8 included) as it stands.
std::string json_escape(std::string_view s);

}  // namespace text
