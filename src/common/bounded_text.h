// A context field that holds at most N bytes of GBK text. Assignment cuts on a
// character boundary, so a value always fits the host column or buffer sized
// for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/gbk.h"

namespace text {

template <std::size_t N>
class BoundedText {
public:
    static constexpr std::size_t capacity = N;

    BoundedText() = default;
    BoundedText(std::string_view s) : value_(gbk_cut(s, N)) {}  // NOLINT: implicit by design
    BoundedText(const char* s) : BoundedText(std::string_view(s)) {}
    BoundedText(const std::string& s) : BoundedText(std::string_view(s)) {}

    BoundedText& operator=(std::string_view s) {
        value_ = gbk_cut(s, N);
        return *this;
    }
    BoundedText& operator=(const std::string& s) { return *this = std::string_view(s); }
    BoundedText& operator=(const char* s) { return *this = std::string_view(s); }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }  // NOLINT
    const char* c_str() const { return value_.c_str(); }
    bool empty() const { return value_.empty(); }
    std::size_t size() const { return value_.size(); }
    void clear() { value_.clear(); }

    friend bool operator==(const BoundedText& a, std::string_view b) { return a.value_ == b; }

private:
    std::string value_;
};

// The counted fields of the contexts: one length byte and up to 255 bytes.
using Counted = BoundedText<255>;

}  // namespace text
