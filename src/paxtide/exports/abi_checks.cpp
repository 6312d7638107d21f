// The host declares the same prototypes with stdcall on 32-bit Windows, where
// the callee removes its arguments: the bytes each export takes must match the
// host's declaration exactly. Checked here at compile time on every platform,
// counting each argument as it occupies the 32-bit stack (8 bytes for a real,
// 4 for a handle, pointer or capacity).
#include <cstddef>
#include <type_traits>

#include "paxtide.h"

namespace {

template <class T>
constexpr std::size_t stdcall32_slot() {
    static_assert(std::is_same_v<T, double> || std::is_pointer_v<T> ||
                      std::is_same_v<T, PAX_HWND> || std::is_same_v<T, PAX_CAPACITY>,
                  "an export argument must be a handle, pointer, real or capacity");
    return std::is_same_v<T, double> ? 8 : 4;
}

template <class F>
struct stdcall32_bytes;

template <class R, class... Args>
struct stdcall32_bytes<R (PAX_CALL*)(Args...)> {
    static constexpr std::size_t value = (std::size_t{0} + ... + stdcall32_slot<Args>());
};

template <auto Export>
constexpr std::size_t bytes_of = stdcall32_bytes<decltype(Export)>::value;

static_assert(bytes_of<&His_QroPay_Service> == 56);
static_assert(bytes_of<&His_QroPay_Service_ZY> == 56);
static_assert(bytes_of<&His_QroPayPublic_MZ> == 140);
static_assert(bytes_of<&His_QroPayPublic_ZY> == 140);
static_assert(bytes_of<&His_YN_PayPublic_MZ> == 140);
static_assert(bytes_of<&His_YN_PayPublic_ZY> == 140);
static_assert(bytes_of<&His_Tessel_Public> == 88);
static_assert(bytes_of<&His_Tessel_JYMXDZ> == 80);
static_assert(bytes_of<&His_DLL_PayPublic> == 164);
static_assert(bytes_of<&His_DLL_PayPublic_JYCX> == 136);
static_assert(bytes_of<&His_DLL_OtherPublic> == 104);
static_assert(bytes_of<&His_Three_PayPublic> == 64);
static_assert(bytes_of<&His_ALL_Factory_Pay> == 136);

}  // namespace
