#include "export_table.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/gbk.h"
#include "common/number_text.h"

namespace hisdesk {
namespace {

template <class T>
T argument(Slot& slot, const CallInput& input) {
    if constexpr (std::is_same_v<T, PAX_HWND>) {
        return input.window;
    } else if constexpr (std::is_same_v<T, PAX_HISDB>) {
        return input.database;
    } else if constexpr (std::is_same_v<T, double>) {
        return text::strToFloat_bd(slot.value);
    } else if constexpr (std::is_same_v<T, PAX_TEXT>) {
        const std::size_t n = std::min<std::size_t>(slot.gbk.size(), 255);
        slot.counted[0] = static_cast<unsigned char>(n);
        std::memcpy(slot.counted.data() + 1, slot.gbk.data(), n);
        return slot.counted.data();
    } else if constexpr (std::is_same_v<T, PAX_CTEXT>) {
        return slot.gbk.c_str();
    } else if constexpr (std::is_same_v<T, PAX_TEXT_OUT>) {
        return slot.out.data();
    } else {
        static_assert(std::is_same_v<T, PAX_CAPACITY>);
        return slot.capacity;
    }
}

template <class... A, std::size_t... I>
CallOutput invoke_typed(int32_t(PAX_CALL* fn)(A...), const ExportInfo& info, const CallInput& input,
                        std::index_sequence<I...>) {
    static_assert(sizeof...(A) > 0);
    std::vector<Slot> slots(sizeof...(A));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i].name = info.arguments.at(i);
        auto found = input.values.find(slots[i].name);
        if (found != input.values.end()) slots[i].value = found->second;
        slots[i].gbk = text::utf8_to_gbk(slots[i].value);
        slots[i].capacity = input.capacity;
    }
    CallOutput output;
    output.result = fn(argument<A>(slots[I], input)...);
    using Types = std::tuple<A...>;
    auto collect = [&](auto index) {
        constexpr std::size_t i = decltype(index)::value;
        if constexpr (std::is_same_v<std::tuple_element_t<i, Types>, PAX_TEXT_OUT>) {
            output.outputs.emplace_back(slots[i].name, read_counted_gbk(slots[i].out.data()));
        }
    };
    (collect(std::integral_constant<std::size_t, I>{}), ...);
    return output;
}

template <class... A>
CallOutput invoke_function(int32_t(PAX_CALL* fn)(A...), const ExportInfo& info,
                           const CallInput& input) {
    return invoke_typed(fn, info, input, std::index_sequence_for<A...>{});
}

// F is the export's pointer type; the library itself is only known at run time.
template <class F>
CallOutput invoke(void* function, const ExportInfo& info, const CallInput& input) {
    return invoke_function(reinterpret_cast<F>(function), info, input);
}

#define PAX_EXPORT(name, ...)                             \
    ExportInfo {                                          \
#name, {__VA_ARGS__ }, &invoke < decltype(&name)> \
    }

}  // namespace

std::string read_counted_gbk(const unsigned char* buffer) {
    return text::gbk_to_utf8(
        std::string_view(reinterpret_cast<const char*>(buffer + 1), buffer[0]));
}

const std::vector<ExportInfo>& exports() {
    static const std::vector<ExportInfo> table = {
        PAX_EXPORT(His_QroPay_Service, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_QroPay_Service_ZY, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_QroPayPublic_MZ, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PBRID00", "PGHID00", "PGHH000", "PJFBZ00", "PZFFS00",
                   "PZFFSMC", "PJFJE00", "PJZDH00", "PYJDH00", "PFKTM00", "PTKDDH0", "pInData",
                   "PCOMMIT", "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_QroPayPublic_ZY, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PBRID00", "PZYID00", "PZYH000", "PJFBZ00", "PZFFS00",
                   "PZFFSMC", "PJFJE00", "PJZDH00", "PYJDH00", "PFKTM00", "PTKDDH0", "pInData",
                   "PCOMMIT", "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_YN_PayPublic_MZ, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PBRID00", "PGHID00", "PGHH000", "PJFBZ00", "PZFFS00",
                   "PZFFSMC", "PJFJE00", "PJZDH00", "PYJDH00", "PFKTM00", "PTKDDH0", "pInData",
                   "PCOMMIT", "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_YN_PayPublic_ZY, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PBRID00", "PZYID00", "PZYH000", "PJFBZ00", "PZFFS00",
                   "PZFFSMC", "PJFJE00", "PJZDH00", "PYJDH00", "PFKTM00", "PTKDDH0", "pInData",
                   "PCOMMIT", "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_Tessel_Public, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PCZY000",
                   "PCZYXM0", "pCZYKS0", "PBRID00", "PCARDNO", "PMZZYBZ", "pInData", "PCOMMIT",
                   "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_Tessel_JYMXDZ, "PHNDL00", "PHISDb", "PXTDM00", "PMZZYBZ", "PDZLX00",
                   "PDZLB00", "PCZY000", "PCZYXM0", "PCZYKS0", "PDZKSRQ", "PDZJSRQ", "PInData",
                   "FDDLSH0", "", "FReCode", "", "FERRMSG", ""),
        PAX_EXPORT(His_DLL_PayPublic, "PHNDL00", "PHISDb", "PXTDM00", "PMZZYBZ", "PJKLXBH",
                   "PCZY000", "PCZYXM0", "pCZYKS0", "PBRID00", "PZYGHID", "PZYHGHH", "PJFBZ00",
                   "PZFFS00", "PZFFSMC", "PJFJE00", "PJZDH00", "PYJDH00", "PFKTM00", "PTKDDH0",
                   "PPJXH00", "PZPKHYH", "PZPDWMC", "PZPH000", "PXTCSZ0", "pInData", "PCOMMIT",
                   "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
        PAX_EXPORT(His_DLL_PayPublic_JYCX, "PHNDL00", "PHISDb", "PXTDM00", "PMZZYBZ", "PJKLXBH",
                   "PCZY000", "PCZYXM0", "pCZYKS0", "PBRID00", "PZYGHID", "PZYHGHH", "PJFBZ00",
                   "PZFFS00", "PJFJE00", "PCXDDH0", "PPTLSH0", "PQDLSH0", "PXTCSZ0", "pInData",
                   "PBYRC00", "PCOMMIT", "FDDLSH0", "", "FReCode", "", "FERRMSG", ""),
        PAX_EXPORT(His_DLL_OtherPublic, "PHNDL00", "PHISDb", "PXTDM00", "PJKLXBH", "PMZZYBZ",
                   "PCZY000", "PCZYXM0", "PCZYKS0", "PBRID00", "PZYGHID", "PZYHGHH", "PJZDH00",
                   "PInData", "PCOMMIT", "FDDLSH0", "", "FReCode", "", "FERRMSG", ""),
        PAX_EXPORT(His_Three_PayPublic, "HNDL00", "HISDb", "PXTDM00", "PCZY000", "PCZYXM0",
                   "pCZYKS0", "InParameter", "InOther", "ReturnDDLSH0", "", "ReturnCode", "",
                   "ReturnErrMsg", ""),
        PAX_EXPORT(His_ALL_Factory_Pay, "PHNDL00", "PHISDb", "PXTDM00", "PMZZYBZ", "PJKLXBH",
                   "PCZY000", "PCZYXM0", "pCZYKS0", "PBRID00", "PZYGHID", "PZYHGHH", "PJFBZ00",
                   "PZFCJBM", "PZFFS00", "PZFFSMC", "PZFMXBH", "PJFJE00", "PFKTM00", "PTKDDH0",
                   "pInData", "PCOMMIT", "PDDLSH0", "", "PReCode", "", "PERRMSG", ""),
    };
    return table;
}

const ExportInfo* find_export(const std::string& name) {
    for (const ExportInfo& info : exports()) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

void print_call(std::ostream& out, const ExportInfo& info, const CallOutput& output) {
    out << info.name << " -> result " << output.result << "\n";
    for (const auto& [name, value] : output.outputs)
        out << "  " << name << " = \"" << value << "\"\n";
}

}  // namespace hisdesk
