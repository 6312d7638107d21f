#include <iconv.h>

#include <cerrno>

#include "common/gbk_codec.h"

namespace text::gbk_codec {
namespace {

// glibc's "GBK" is the code page 936 of the hosts (it also maps 0x80 to the
// euro sign), and writes every character in one or two bytes.
constexpr const char* kGbk = "GBK";

// One conversion descriptor per thread and direction: opening one costs far
// more than converting a field, and a descriptor must not be shared between
// threads.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in+left) as it can, appending to out. Returns
    // false when it stopped on a sequence it cannot convert.
    bool convert(const char*& in, std::size_t& left, std::string& out) {
        if (!ok()) return false;
        char buffer[2048];
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = iconv(cd_, const_cast<char**>(&in), &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                const int saved = errno;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                errno = saved;
                return false;
            }
        }
        return true;
    }

  private:
    iconv_t cd_;
};

}  // namespace

bool decode(const char*& in, std::size_t& left, std::string& out) {
    thread_local Converter c("UTF-8", kGbk);
    return c.convert(in, left, out);
}

bool encode(const char*& in, std::size_t& left, std::string& out) {
    thread_local Converter c(kGbk, "UTF-8");
    return c.convert(in, left, out);
}

}  // namespace text::gbk_codec
