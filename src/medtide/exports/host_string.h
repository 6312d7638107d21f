// How a host lays out a text it hands to Medtide as a host text (see
// medtide.h): a reference count and a length before the characters, a zero
// after them. The sample host and the tests build their host texts with this;
// the library itself only reads them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace medtide {

class HostString {
  public:
    static constexpr std::size_t kHeader = 2 * sizeof(int32_t);

    // A string holding these bytes (GBK, as the host keeps its texts) with the
    // given reference count (-1 marks a string constant).
    explicit HostString(std::string_view bytes, int32_t ref_count = 1)
        : storage_(kHeader + bytes.size() + 1, 0) {
        const auto length = static_cast<int32_t>(bytes.size());
        std::memcpy(storage_.data(), &ref_count, sizeof ref_count);
        std::memcpy(storage_.data() + sizeof ref_count, &length, sizeof length);
        if (!bytes.empty()) std::memcpy(storage_.data() + kHeader, bytes.data(), bytes.size());
    }

    // What the host passes: the address of the first character.
    const char* get() const { return storage_.data() + kHeader; }

    int32_t ref_count() const {
        int32_t count = 0;
        std::memcpy(&count, storage_.data(), sizeof count);
        return count;
    }

    // The whole block (header, characters, terminating zero), for a test that
    // places it in memory of its own.
    const std::vector<char>& block() const { return storage_; }

  private:
    std::vector<char> storage_;
};

}  // namespace medtide
