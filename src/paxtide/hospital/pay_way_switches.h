// The switches of one pay-way detail, kept in BM_CJZFMX.SETXML as a small XML
// document: the root setlist holds one element per switch, whose name is the
// switch key, whose attribute name is the display name and whose text is the
// value. Keys may repeat; each element is a switch of its own.
//
// The document is edited in place, so whatever else a hospital keeps in it
// (other attributes, comments) survives an added switch or a changed value.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paxtide {

struct PayWaySwitch {
    std::string key;
    std::string name;
    std::string value;

    bool operator==(const PayWaySwitch&) const = default;
};

class PayWaySwitches {
  public:
    PayWaySwitches();
    ~PayWaySwitches();
    PayWaySwitches(PayWaySwitches&&) noexcept;
    PayWaySwitches& operator=(PayWaySwitches&&) noexcept;

    // Reads a stored document; blank text is a detail without switches.
    // False, with the reason in `error` and no switches, when the text is not
    // a switch document (not well-formed XML, or a root other than setlist).
    bool load(std::string_view xml, std::string* error = nullptr);

    // The switches in document order.
    std::vector<PayWaySwitch> items() const;
    // The value of the first switch with this key; nothing when there is none.
    std::optional<std::string> value(std::string_view key) const;

    // Appends a switch (creating the root of an empty document). The key must
    // satisfy is_switch_key.
    void append(const PayWaySwitch& s);
    // Sets the value of the switch at this position of items(); false when
    // there is none.
    bool set_value(std::size_t index, std::string_view value);

    // The document as it is stored: no declaration, no added whitespace.
    std::string text() const;

  private:
    struct Document;
    std::unique_ptr<Document> doc_;
};

// Whether the text can name a switch element (an XML name).
bool is_switch_key(std::string_view key);

// The six switches a new pay-way detail starts with, in their order, each "1"
// when its box is ticked and "0" otherwise.
struct DefaultSwitchBoxes {
    bool MZYLTK = false;  // 门诊原路退启用
    bool MZQRJE = false;  // 门诊二次输入金额
    bool MZTMSR = false;  // 门诊输入条形码
    bool ZYYLTK = false;  // 住院原路退启用
    bool ZYQRJE = false;  // 住院二次输入金额
    bool ZYTMSR = false;  // 住院输入条形码
};
PayWaySwitches default_switches(const DefaultSwitchBoxes& boxes);

}  // namespace paxtide
