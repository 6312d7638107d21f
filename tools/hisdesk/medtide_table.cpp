#include "medtide_table.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/gbk.h"
#include "common/number_text.h"
#include "medtide.h"
#include "medtide/exports/host_string.h"

namespace hisdesk {
namespace {

// Zero-terminated texts; every other character pointer of these exports is a
// host text.
bool is_zero_terminated(const std::string& name) {
    return name == "AInPara" || name == "InOther";
}

struct MedSlot {
    Slot slot;
    std::optional<medtide::HostString> host;
};

template <class T>
T argument(MedSlot& s, const CallInput& input) {
    Slot& slot = s.slot;
    if constexpr (std::is_same_v<T, MED_HWND>) {
        return input.window;
    } else if constexpr (std::is_same_v<T, MED_HISDB>) {
        return input.database;
    } else if constexpr (std::is_same_v<T, double>) {
        return text::strToFloat_bd(slot.value);
    } else if constexpr (std::is_same_v<T, MED_TEXT>) {
        const std::size_t n = std::min<std::size_t>(slot.gbk.size(), 255);
        slot.counted[0] = static_cast<unsigned char>(n);
        std::memcpy(slot.counted.data() + 1, slot.gbk.data(), n);
        return slot.counted.data();
    } else if constexpr (std::is_same_v<T, const char*>) {
        if (is_zero_terminated(slot.name)) return slot.gbk.c_str();
        // The host's empty string is a null pointer.
        if (slot.gbk.empty()) return nullptr;
        s.host.emplace(slot.gbk);
        return s.host->get();
    } else if constexpr (std::is_same_v<T, MED_TEXT_OUT>) {
        return slot.out.data();
    } else {
        static_assert(std::is_same_v<T, int32_t>);
        // A capacity follows its buffer; a reserved slot gets 0.
        return slot.name.empty() ? slot.capacity : 0;
    }
}

template <class... A, std::size_t... I>
CallOutput invoke_typed(int32_t(MED_CALL* fn)(A...), const ExportInfo& info, const CallInput& input,
                        std::index_sequence<I...>) {
    std::vector<MedSlot> slots(sizeof...(A));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i].slot;
        slot.name = info.arguments.at(i);
        auto found = input.values.find(slot.name);
        if (found != input.values.end()) slot.value = found->second;
        slot.gbk = text::utf8_to_gbk(slot.value);
        slot.capacity = input.capacity;
    }
    CallOutput output;
    output.result = fn(argument<A>(slots[I], input)...);
    using Types = std::tuple<A...>;
    auto collect = [&](auto index) {
        constexpr std::size_t i = decltype(index)::value;
        if constexpr (std::is_same_v<std::tuple_element_t<i, Types>, MED_TEXT_OUT>) {
            output.outputs.emplace_back(slots[i].slot.name,
                                        read_counted_gbk(slots[i].slot.out.data()));
        }
    };
    (collect(std::integral_constant<std::size_t, I>{}), ...);
    return output;
}

template <class F>
CallOutput invoke(void* function, const ExportInfo& info, const CallInput& input) {
    auto fn = reinterpret_cast<F>(function);
    return [&]<class... A>(int32_t(MED_CALL*)(A...)) {
        return invoke_typed(fn, info, input, std::index_sequence_for<A...>{});
    }(fn);
}

#define MED_EXPORT(name, ...)                             \
    ExportInfo {                                          \
#name, {__VA_ARGS__ }, &invoke < decltype(&name)> \
    }

}  // namespace

const std::vector<ExportInfo>& medtide_exports() {
    static const std::vector<ExportInfo> table = {
        MED_EXPORT(His_YBJSJK_Interface_Public, "HNDL00", "HISDb", "PXTDM00", "AInPara", "InOther",
                   "ReturnDDLSH0", "", "ReturnCode", "", "ReturnErrMsg", ""),
        MED_EXPORT(His_YBJSJK_NEW, "HNDL00", "HISDb", "text_03", "text_04", "text_05", "text_06",
                   "number_07", "text_09", "number_10", "number_12", "number_14", "text_16",
                   "text_17", "text_18", "number_19", "number_21", "number_23", "text_25",
                   "text_26", "text_27", "text_28", "text_29", "text_30", "text_31", "text_32",
                   "text_33", "text_34", "text_35", "text_36", "text_37", "text_38", "out_39", "",
                   "out_41", "", "out_43", "", "out_45", ""),
        MED_EXPORT(His_YBJSJK_NEW_Service, "HNDL00", "HISDb", "text_03", "text_04", "number_05",
                   "text_07", "number_08", "number_10", "out_12", "", "out_14", ""),
        MED_EXPORT(His_ZY_YBJK_Send, "HNDL00", "HISDb", "PJKLX00", "PBYRC00", "PCZY000", "PZYBRXX",
                   "PID0000", "", "PERRMSG", "", "reserved_12", "reserved_13"),
        MED_EXPORT(His_Basy_YBJK, "HNDL00", "HISDb", "PXTDM00", "PJKLX00", "PBYRC00", "PCZY000",
                   "PZYBRXX", "PID0000", "", "PERRMSG", "", "reserved_13", "reserved_14"),
        MED_EXPORT(His_XNHKSJB_ZY, "HNDL00", "HISDb", "PXTDM00", "PJKLXBH", "PCZY000", "PCZYXM0",
                   "PCZYKS0", "PBRID00", "PZYID00", "PZYH000", "PJZDH00", "PQROZDH", "PZJBH00",
                   "PCHQDBM", "PINCS00", "PDDLSH0", "", "PZXZT00", "", "PERRMSG", "", "PFHXX00",
                   ""),
        MED_EXPORT(His_YBSYJK_NEW_ZY, "HNDL00", "HISDb", "PXTDM00", "PJKLXBH", "PCZY000", "PCZYXM0",
                   "PCZYKS0", "PBRID00", "PZYID00", "PZYH000", "PHJJE00", "PJZDH00", "PID0000",
                   "PINCS00", "PCOMMIT", "PDDLSH0", "", "PZXZT00", "", "PERRMSG", "", "PFHXX00",
                   ""),
    };
    return table;
}

const ExportInfo* find_medtide_export(const std::string& name) {
    for (const ExportInfo& info : medtide_exports()) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

}  // namespace hisdesk
