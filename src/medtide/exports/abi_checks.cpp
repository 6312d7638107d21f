// The host declares the same prototypes with stdcall on 32-bit Windows, where
// the callee removes its arguments: the stack slots each export takes must
// match the host's declaration exactly. Checked here at compile time on every
// platform, counting each argument as it occupies the 32-bit stack (two
// 4-byte slots for a real, one for a handle, pointer, capacity or reserved
// integer).
#include <cstddef>
#include <type_traits>

#include "medtide.h"

namespace {

template <class T>
constexpr std::size_t stdcall32_slots() {
    static_assert(std::is_same_v<T, double> || std::is_pointer_v<T> ||
                      std::is_same_v<T, MED_HWND> || std::is_same_v<T, int32_t>,
                  "an export argument must be a handle, pointer, real or 32-bit integer");
    return std::is_same_v<T, double> ? 2 : 1;
}

template <class F>
struct stdcall32_slot_count;

template <class R, class... Args>
struct stdcall32_slot_count<R (MED_CALL*)(Args...)> {
    static_assert(std::is_same_v<R, int32_t>, "every export returns a 32-bit integer");
    static constexpr std::size_t value = (std::size_t{0} + ... + stdcall32_slots<Args>());
};

template <auto Export>
constexpr std::size_t slots_of = stdcall32_slot_count<decltype(Export)>::value;

static_assert(slots_of<&His_YBJSJK_Interface_Public> == 11);
static_assert(slots_of<&His_YBJSJK_NEW> == 46);
static_assert(slots_of<&His_YBJSJK_NEW_Service> == 15);
static_assert(slots_of<&His_ZY_YBJK_Send> == 13);
static_assert(slots_of<&His_Basy_YBJK> == 14);
static_assert(slots_of<&His_XNHKSJB_ZY> == 29);
static_assert(slots_of<&His_YBSYJK_NEW_ZY> == 31);

}  // namespace
