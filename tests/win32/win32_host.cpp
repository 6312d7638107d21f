// A 32-bit Windows host, as a hospital system is one: it loads Paxtide.dll
// and Medtide.dll from its own folder with LoadLibrary, finds every export
// by its plain name and calls it with the argument layout the host pushes
// (counted texts, long strings with their header, caller-owned buffers and
// their capacities, stdcall). Runs under Wine; exit code 0 when every check
// held, 1 otherwise, with one line per failed check.
//
//   win32_host                       the checks, dialogs unattended
//   win32_host --dialogs DIR         native dialogs of the library (a message
//                                    box, a form), each captured to a BMP
//                                    file in DIR and answered
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/gbk.h"
#include "export_table.h"
#include "hisdb.h"
#include "medtide.h"
#include "medtide/exports/host_string.h"
#include "medtide_table.h"
#include "paxtide.h"
#include "reference_his.h"
#include "loopback_peer.h"
#include "platform/http_client.h"
#include "screen_capture.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

template <class A, class B>
void check_eq(const A& found, const B& expected, const std::string& what) {
    check(found == expected, what);
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += "[" + e + "]";
    return s;
}

std::vector<std::string> texts(const hisdesk::CallOutput& out) {
    std::vector<std::string> v;
    for (const auto& [name, value] : out.outputs) v.push_back(value);
    return v;
}

std::wstring own_folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

class Dll {
  public:
    explicit Dll(const wchar_t* file) : handle_(LoadLibraryW((own_folder() + file).c_str())) {}
    ~Dll() {
        if (handle_ != nullptr) FreeLibrary(handle_);
    }
    Dll(const Dll&) = delete;
    Dll& operator=(const Dll&) = delete;
    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(handle_, name));
    }

  private:
    HMODULE handle_;
};

hisdesk::CallOutput call(const Dll& dll, const hisdesk::ExportInfo& info, hisdb* db,
                         int32_t capacity, std::map<std::string, std::string> values = {}) {
    hisdesk::CallInput input;
    input.database = db;
    input.capacity = capacity;
    input.values = std::move(values);
    return info.invoke(dll.symbol(info.name), info, input);
}

// Every export under its plain name, none under the linker's decorated one.
void exports_are_found(const Dll& dll, const std::vector<hisdesk::ExportInfo>& table,
                       const std::map<std::string, int>& bytes) {
    for (const hisdesk::ExportInfo& info : table) {
        check(dll.symbol(info.name) != nullptr, std::string(info.name) + " is exported");
        const std::string decorated = info.name + ("@" + std::to_string(bytes.at(info.name)));
        check(dll.symbol(decorated.c_str()) == nullptr, decorated + " is not exported");
    }
}

const std::map<std::string, int> kPaxtideBytes = {
    {"His_QroPay_Service", 56},     {"His_QroPay_Service_ZY", 56}, {"His_QroPayPublic_MZ", 140},
    {"His_QroPayPublic_ZY", 140},   {"His_YN_PayPublic_MZ", 140},  {"His_YN_PayPublic_ZY", 140},
    {"His_Tessel_Public", 88},      {"His_Tessel_JYMXDZ", 80},     {"His_DLL_PayPublic", 164},
    {"His_DLL_PayPublic_JYCX", 136}, {"His_DLL_OtherPublic", 104}, {"His_Three_PayPublic", 64},
    {"His_ALL_Factory_Pay", 136},
};

const std::map<std::string, int> kMedtideBytes = {
    {"His_YBJSJK_Interface_Public", 44}, {"His_YBJSJK_NEW", 184}, {"His_YBJSJK_NEW_Service", 60},
    {"His_ZY_YBJK_Send", 52},            {"His_Basy_YBJK", 56},   {"His_XNHKSJB_ZY", 116},
    {"His_YBSYJK_NEW_ZY", 124},
};

// A call without a usable database (none, a foreign pointer, a closed one)
// stops right after the presets: the host sees exactly the presets.
void paxtide_refuses_bad_handles(const Dll& dll) {
    const std::map<std::string, std::vector<std::string>> presets = {
        {"His_QroPay_Service", {"999999", ""}},
        {"His_QroPay_Service_ZY", {"999999", ""}},
        {"His_QroPayPublic_MZ", {"", "999999", ""}},
        {"His_QroPayPublic_ZY", {"", "999999", ""}},
        {"His_YN_PayPublic_MZ", {"", "fail", ""}},
        {"His_YN_PayPublic_ZY", {"", "fail", ""}},
        {"His_Tessel_Public", {"", "99", ""}},
        {"His_Tessel_JYMXDZ", {"", "99", ""}},
        {"His_DLL_PayPublic", {"", "fail", ""}},
        {"His_DLL_PayPublic_JYCX", {"", "", ""}},
        {"His_DLL_OtherPublic", {"", "false", ""}},
        {"His_Three_PayPublic", {"", "failure", "His内部业务处理异常！"}},
        {"His_ALL_Factory_Pay", {"", "fail", ""}},
    };
    int garbage = 42;
    hisdb* closed = nullptr;
    check(hisdb_open("sqlite::memory:", &closed) == HISDB_OK, "a database opens");
    hisdb_close(closed);
    const std::vector<std::pair<const char*, hisdb*>> bad = {
        {"null", nullptr}, {"foreign", reinterpret_cast<hisdb*>(&garbage)}, {"closed", closed}};
    for (const hisdesk::ExportInfo& info : hisdesk::exports()) {
        for (const auto& [kind, db] : bad) {
            const auto out = call(dll, info, db, 255, {{"PXTDM00", "9.0"}, {"PMZZYBZ", "0"}});
            const std::string what = std::string(info.name) + " with a " + kind + " database";
            check_eq(joined(texts(out)), joined(presets.at(info.name)), what + ": presets");
            const int32_t failed = std::string(info.name) == "His_Three_PayPublic" ? 0 : -1;
            check_eq(out.result, failed, what + ": result");
        }
    }
}

// Calls an export with every output buffer given `capacity` and filled with
// a guard byte past it; false when a byte past the capacity changed.
template <class... A>
bool stays_within(void* function, hisdb* db, int32_t capacity) {
    using Fn = int32_t(__stdcall*)(A...);
    std::vector<std::array<unsigned char, 300>> buffers;
    buffers.reserve(sizeof...(A));
    // Empty texts of every kind: a counted text of length 0, an empty long
    // string with its header (also a valid zero-terminated text).
    static const unsigned char empty_counted[1] = {0};
    static const medtide::HostString empty_host("", -1);
    auto argument = [&]<class T>(T*) -> T {
        if constexpr (std::is_same_v<T, double>) {
            return 0.0;
        } else if constexpr (std::is_same_v<T, uintptr_t>) {
            return 0;
        } else if constexpr (std::is_same_v<T, hisdb*>) {
            return db;
        } else if constexpr (std::is_same_v<T, const unsigned char*>) {
            return empty_counted;
        } else if constexpr (std::is_same_v<T, const char*>) {
            return empty_host.get();
        } else if constexpr (std::is_same_v<T, unsigned char*>) {
            buffers.emplace_back();
            buffers.back().fill(0xCC);
            return buffers.back().data();
        } else {
            static_assert(std::is_same_v<T, int32_t>);
            return capacity;
        }
    };
    reinterpret_cast<Fn>(function)(argument(static_cast<A*>(nullptr))...);
    const std::size_t room = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    for (const auto& b : buffers) {
        if (b[0] != 0xCC && b[0] > room) return false;
        for (std::size_t i = room + 1; i < b.size(); ++i) {
            if (b[i] != 0xCC) return false;
        }
    }
    return true;
}

template <class... A>
bool stays_within_fn(int32_t(__stdcall*)(A...), void* function, hisdb* db, int32_t capacity) {
    return stays_within<A...>(function, db, capacity);
}

#define WITHIN(dll, name, db, capacity) \
    stays_within_fn(static_cast<decltype(&name)>(nullptr), (dll).symbol(#name), db, capacity)

// Nothing is written past the capacity the host gave, whatever it is, by
// any export of either library, on a real database.
void nothing_written_past_capacities(const Dll& pax, const Dll& med, hisdb* db) {
    for (const int32_t capacity : {0, 1, 2, 5, -1}) {
        const std::string c = " capacity " + std::to_string(capacity);
        check(WITHIN(pax, His_QroPay_Service, db, capacity), "His_QroPay_Service" + c);
        check(WITHIN(pax, His_QroPay_Service_ZY, db, capacity), "His_QroPay_Service_ZY" + c);
        check(WITHIN(pax, His_QroPayPublic_MZ, db, capacity), "His_QroPayPublic_MZ" + c);
        check(WITHIN(pax, His_QroPayPublic_ZY, db, capacity), "His_QroPayPublic_ZY" + c);
        check(WITHIN(pax, His_YN_PayPublic_MZ, db, capacity), "His_YN_PayPublic_MZ" + c);
        check(WITHIN(pax, His_YN_PayPublic_ZY, db, capacity), "His_YN_PayPublic_ZY" + c);
        check(WITHIN(pax, His_Tessel_Public, db, capacity), "His_Tessel_Public" + c);
        check(WITHIN(pax, His_Tessel_JYMXDZ, db, capacity), "His_Tessel_JYMXDZ" + c);
        check(WITHIN(pax, His_DLL_PayPublic, db, capacity), "His_DLL_PayPublic" + c);
        check(WITHIN(pax, His_DLL_PayPublic_JYCX, db, capacity), "His_DLL_PayPublic_JYCX" + c);
        check(WITHIN(pax, His_DLL_OtherPublic, db, capacity), "His_DLL_OtherPublic" + c);
        check(WITHIN(pax, His_Three_PayPublic, db, capacity), "His_Three_PayPublic" + c);
        check(WITHIN(pax, His_ALL_Factory_Pay, db, capacity), "His_ALL_Factory_Pay" + c);
        check(WITHIN(med, His_YBJSJK_Interface_Public, db, capacity),
              "His_YBJSJK_Interface_Public" + c);
        check(WITHIN(med, His_YBJSJK_NEW, db, capacity), "His_YBJSJK_NEW" + c);
        check(WITHIN(med, His_YBJSJK_NEW_Service, db, capacity), "His_YBJSJK_NEW_Service" + c);
        check(WITHIN(med, His_ZY_YBJK_Send, db, capacity), "His_ZY_YBJK_Send" + c);
        check(WITHIN(med, His_Basy_YBJK, db, capacity), "His_Basy_YBJK" + c);
        check(WITHIN(med, His_XNHKSJB_ZY, db, capacity), "His_XNHKSJB_ZY" + c);
        check(WITHIN(med, His_YBSYJK_NEW_ZY, db, capacity), "His_YBSYJK_NEW_ZY" + c);
    }
    // Cut on the capacity, on a character boundary: "99" of "999999", and
    // one Chinese character (two GBK bytes) of the refusal's reason.
    const auto service = call(pax, *hisdesk::find_export("His_QroPay_Service"), db, 2);
    check_eq(joined(texts(service)), joined({"99", ""}), "His_QroPay_Service cut to 2");
    const auto pay = call(pax, *hisdesk::find_export("His_DLL_PayPublic"), db, 2);
    check_eq(joined(texts(pay)), joined({"", "fa", "门"}), "His_DLL_PayPublic cut to 2");
}

// Medtide's answers on the reference HIS, with the host's long strings laid
// out as a 32-bit Delphi host lays them out.
void medtide_answers(const Dll& med, hisdb* db) {
    struct Case {
        const char* name;
        int32_t result;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {"His_YBJSJK_NEW", -1, {"", "99", "", ""}},
        {"His_YBJSJK_NEW_Service", -1, {"99", ""}},
        {"His_ZY_YBJK_Send", 0, {"", ""}},
    };
    for (const Case& c : cases) {
        const auto out = call(med, *hisdesk::find_medtide_export(c.name), db, 255,
                              {{"PJKLX00", "no-such-upload"}, {"PZYBRXX", "100001|ZY1|6002|0|0"}});
        check_eq(out.result, c.result, std::string(c.name) + ": result");
        check_eq(joined(texts(out)), joined(c.outputs), std::string(c.name) + ": outputs");
    }

    // A string constant (reference count -1) and a counted one: the library
    // reads length and characters and leaves the header as it was.
    using Send = decltype(&His_ZY_YBJK_Send);
    auto send = reinterpret_cast<Send>(med.symbol("His_ZY_YBJK_Send"));
    const medtide::HostString kind(text::utf8_to_gbk("未知上传"), -1);
    const medtide::HostString patient("100001|ZY1|6002|0|0", 3);
    std::array<unsigned char, 256> id{}, message{};
    const int32_t r = send(0, db, kind.get(), nullptr, 1001, patient.get(), id.data(), 255,
                           message.data(), 255, 0, 0);
    check_eq(r, 0, "an unknown upload kind is refused");
    check_eq(kind.ref_count(), -1, "the constant's reference count is untouched");
    check_eq(patient.ref_count(), 3, "the string's reference count is untouched");
}

// Drives one native message box of the library from a second thread:
// captures it to `bmp`, reads its text, and answers it.
std::string utf8_of(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, text.data(), n, nullptr, nullptr);
    return text;
}

// The next visible top-level window of `window_class`, within ten seconds,
// painted in full however slow the machine.
HWND shown_window(const wchar_t* window_class) {
    for (int tries = 0; tries < 200; ++tries) {
        HWND w = FindWindowW(window_class, nullptr);
        if (w != nullptr && IsWindowVisible(w)) {
            Sleep(500);
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Sleep(500);
            return w;
        }
        Sleep(50);
    }
    return nullptr;
}

// GBK through code page 936 of the Windows API gives the texts the Linux
// build gives through iconv: the hosts' bytes, and '?' for what cannot be
// converted, one per character or damaged byte.
void gbk_is_code_page_936() {
    struct Case {
        std::string utf8, gbk;
    };
    const Case both_ways[] = {
        {"张三", "\xD5\xC5\xC8\xFD"},
        {"€5", "\x80\x35"},
        {"a—·b", "a\xA1\xAA\xA1\xA4\x62"},
    };
    for (const Case& c : both_ways) {
        check_eq(text::utf8_to_gbk(c.utf8), c.gbk, "to GBK: " + c.utf8);
        check_eq(text::gbk_to_utf8(c.gbk), c.utf8, "from GBK: " + c.utf8);
    }
    const Case damaged_gbk[] = {
        {"中?", "\xD6\xD0\xFF"},
        {"a?", "a\xD6"},
        {"? b", "\xD6\x20\x62"},
        {"?\x7F中", "\x81\x7F\xD6\xD0"},
    };
    for (const Case& c : damaged_gbk) {
        check_eq(text::gbk_to_utf8(c.gbk), c.utf8, "damaged GBK: " + c.utf8);
    }
    const Case unwritable[] = {
        {"a\xF0\x9F\x98\x80" "b", "a?b"},
        {"\xE4\xB8\x61", "??a"},
        {"\xED\xA0\x80", "???"},
    };
    for (const Case& c : unwritable) {
        check_eq(text::utf8_to_gbk(c.utf8), c.gbk, "unwritable UTF-8: " + c.gbk);
    }
}

// The port's HTTP client is WinHTTP here: a POST reaches the peer with its
// body and headers, the reply comes back whole; a refused connection and an
// error status are failures with a reason.
void http_goes_through_winhttp() {
    win32_host::LoopbackPeer peer(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 21\r\n"
        "Connection: close\r\n\r\n{\"respCode\":\"000000\"}");
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/pay";
    const platform::HttpResponse r = platform::http_send(
        {.url = url,
         .method = "POST",
         .body = "{\"amount\":\"12.50\"}",
         .headers = {{"Content-Type", "application/json"}},
         .timeout_ms = 20000});
    check(r.ok, "HTTP POST on loopback: " + r.error);
    check_eq(r.status, 200L, "HTTP status");
    check_eq(r.body, std::string("{\"respCode\":\"000000\"}"), "HTTP reply body");
    const std::string& seen = peer.request();
    check(seen.rfind("POST /pay HTTP/1.1\r\n", 0) == 0, "the peer got a POST: " + seen);
    check(seen.find("Content-Type: application/json\r\n") != std::string::npos,
          "the peer got the header");
    check(seen.ends_with("\r\n\r\n{\"amount\":\"12.50\"}"), "the peer got the body");

    win32_host::LoopbackPeer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    const platform::HttpResponse nf = platform::http_send(
        {.url = "http://127.0.0.1:" + std::to_string(missing.port()) + "/none",
         .timeout_ms = 20000});
    check(!nf.ok && nf.status == 404 && nf.error == "HTTP 404", "a 404 is a failure: " + nf.error);

    const platform::HttpResponse refused =
        platform::http_send({.url = "http://127.0.0.1:1/", .connect_timeout_ms = 5000});
    check(!refused.ok && refused.status == 0 && !refused.error.empty(),
          "a refused connection is a failure with a reason");
}

// Drives one form of the library shown as a native window: captures it to
// `bmp`, reads its caption and closes it as the operator's close box would.
struct FormContents {
    int visible_controls = 0;
    std::string texts;  // of the visible edit controls, one a line
};

BOOL CALLBACK add_control(HWND child, LPARAM data) {
    auto* contents = reinterpret_cast<FormContents*>(data);
    if (!IsWindowVisible(child)) return TRUE;
    ++contents->visible_controls;
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Edit") == 0) {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        contents->texts += utf8_of(text) + "\n";
    }
    return TRUE;
}

std::string close_form(const std::string& bmp, bool& captured, FormContents& contents) {
    HWND form = shown_window(L"PaxtideForm");
    if (form == nullptr) return "(no form)";
    EnumChildWindows(form, add_control, reinterpret_cast<LPARAM>(&contents));
    captured = win32_host::capture_window(form, bmp);
    wchar_t caption[256] = {};
    GetWindowTextW(form, caption, 256);
    PostMessageW(form, WM_CLOSE, 0, 0);
    return utf8_of(caption);
}

// Drives one native message box of the library: captures it to `bmp` (none
// when empty), reads its text and answers it.
std::string answer_message_box(const std::string& bmp, bool& captured) {
    HWND box = shown_window(L"#32770");
    if (box == nullptr) return "(no message box)";
    captured = bmp.empty() || win32_host::capture_window(box, bmp);
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);  // the static text of a message box
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return utf8_of(text);
}

const std::string kMissingClient = "未找到payclient.dll请拷贝该文件到应用程序目录下！";

// A companion DLL missing from the host folder is named to the operator:
// unattended (the call fails), or in native dialogs captured into `folder`.
void missing_companion_is_named(const Dll& pax, hisdb* db, const std::string& folder) {
    const bool native = !folder.empty();
    const std::map<std::string, std::string> cashier = {
        {"PXTDM00", "9.0"}, {"PJKLXBH", "3"},         {"PCZY000", "1001"},
        {"PCZYXM0", "收费员张三"}, {"pCZYKS0", "12"},
    };
    std::string shown;
    bool captured = false;
    std::thread set_up_operator([&] {
        if (native) shown = answer_message_box(folder + "/native-message-box.bmp", captured);
    });
    const auto set_up = call(pax, *hisdesk::find_export("His_QroPay_Service"), db, 255, cashier);
    set_up_operator.join();
    check_eq(set_up.result, -1, "set-up without its client DLL fails");
    if (native) {
        check_eq(shown, kMissingClient, "the missing client DLL is named in a message box");
        check(captured, "the message box is captured");
    }

    // A payment: the same message, then the library's own message form
    // telling why the payment did not start.
    std::string message, caption;
    bool form_captured = false;
    FormContents contents;
    std::thread pay_operator([&] {
        if (!native) return;
        bool ignored = false;
        message = answer_message_box("", ignored);
        caption = close_form(folder + "/native-form.bmp", form_captured, contents);
    });
    std::map<std::string, std::string> payment = cashier;
    payment.insert({{"PBRID00", "100001"}, {"PGHID00", "5001"}, {"PGHH000", "MZ20240305001"},
                    {"PJFBZ00", "0"}, {"PZFFS00", "24"}, {"PZFFSMC", "微信扫码"},
                    {"PJFJE00", "12.5"}, {"PJZDH00", "0"}, {"PYJDH00", "0"},
                    {"PFKTM00", "134567890123456789"}, {"PCOMMIT", "Y"}});
    const auto pay = call(pax, *hisdesk::find_export("His_QroPayPublic_MZ"), db, 255, payment);
    pay_operator.join();
    check_eq(pay.result, 100, "a payment without its client DLL does not start");
    if (native) {
        check_eq(message, kMissingClient, "the payment names the missing client DLL");
        check_eq(caption, std::string("设置服务失败!"), "the message form's caption");
        check(form_captured, "the message form is captured");
        check(contents.visible_controls > 0, "the message form shows its controls");
        check(!contents.texts.empty() && contents.texts != "\n",
              "the message form shows its message: " + contents.texts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dialogs = argc >= 3 && std::string(argv[1]) == "--dialogs" ? argv[2] : "";
    Dll pax(L"Paxtide.dll");
    Dll med(L"Medtide.dll");
    check(pax.loaded(), "Paxtide.dll loads");
    check(med.loaded(), "Medtide.dll loads");
    if (!pax.loaded() || !med.loaded()) return 1;

    hisdb* db = nullptr;
    check(hisdb_open("sqlite::memory:", &db) == HISDB_OK, "the reference HIS opens");
    refhis::install(db);

    if (dialogs.empty()) {
        gbk_is_code_page_936();
        http_goes_through_winhttp();
        exports_are_found(pax, hisdesk::exports(), kPaxtideBytes);
        exports_are_found(med, hisdesk::medtide_exports(), kMedtideBytes);
        paxtide_refuses_bad_handles(pax);
        nothing_written_past_capacities(pax, med, db);
        medtide_answers(med, db);
    }
    missing_companion_is_named(pax, db, dialogs);

    hisdb_close(db);
    std::printf("%s: %d failed checks\n", failures == 0 ? "OK" : "FAILED", failures);
    return failures == 0 ? 0 : 1;
}
