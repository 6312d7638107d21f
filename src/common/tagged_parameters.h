// A caller's element-tagged parameter text ("<NAME>value</NAME>..."), read
// value by value the way the hosts write it: the first occurrence of a name
// counts. A value that itself holds a tag character is refused instead of
// read, so that an element hidden inside another value cannot stand in for
// the real one further on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

class TaggedParameters {
  public:
    // Keeps a view of `text`: it must outlive the reader.
    explicit TaggedParameters(std::string_view text) : text_(text) {}

    // The trimmed, unescaped value of the first element `name` ("null" read
    // as empty); empty when the element is missing or its value is refused.
    std::string text(std::string_view name);
    // The value as a number (blank or not a number: 0).
    double number(std::string_view name);

    // The names whose values were refused, in the order they were read.
    const std::vector<std::string>& refused() const { return refused_; }

  private:
    std::string_view text_;
    std::vector<std::string> refused_;
};

// True when `name` (trimmed) is empty or a plain folder name: no path
// separator, drive colon, "." or "..".
bool plain_folder_name(std::string_view name);

}  // namespace text
