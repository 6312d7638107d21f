// The XML answer of the insurers' HTTP services (the VM multi-point
// settlement and the mobile settlement): read once with an XML parser, then
// asked for its elements by name. A reply that is not well-formed XML is not
// read at all, so that an answer cut short in transit is never taken for a
// settlement with the values it happened to keep.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace medtide::adapters {

class XmlServiceAnswer {
  public:
    // Reads the reply (UTF-8; an encoding declared in it is not consulted).
    explicit XmlServiceAnswer(std::string_view reply);
    ~XmlServiceAnswer();
    XmlServiceAnswer(const XmlServiceAnswer&) = delete;
    XmlServiceAnswer& operator=(const XmlServiceAnswer&) = delete;

    // True when the reply is well-formed XML with at least one element.
    bool readable() const { return readable_; }
    // Why it is not, in the parser's words; empty when it is.
    const std::string& problem() const { return problem_; }

    // The content of the first element with this name, in document order:
    // its text, trimmed, or, for an element holding elements, its inner XML
    // as written back by the parser; the word "null" in any letter case
    // reads as empty. Empty when there is no such element, for an empty
    // name, and for a reply that is not readable.
    std::string element(std::string_view name) const;

  private:
    std::unique_ptr<pugi::xml_document> doc_;
    bool readable_ = false;
    std::string problem_;
};

}  // namespace medtide::adapters
