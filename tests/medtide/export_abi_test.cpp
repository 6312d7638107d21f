// The insurance library as a host sees it: loaded by file name, called through
// its C entry points with counted texts, host texts and caller-owned output
// buffers.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>

#include "insurance_fixture.h"
#include "medtide.h"
#include "medtide/exports/host_string.h"
#include "medtide_table.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class MedtideLibrary {
  public:
    // Opens the library named by MEDTIDE_LIBRARY. RTLD_NOW makes an unresolvable symbol fail the
    // load itself rather than the first call. RTLD_LOCAL keeps its symbols from serving later
    // loads. A failed open leaves handle_ null, and SetUp then reports dlerror's reason.
    MedtideLibrary() : handle_(dlopen(MEDTIDE_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~MedtideLibrary() {
        // Only a handle that dlopen actually returned is closed.
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    // Returns null for a name the library does not export; the first test asserts against that
    // before calling.
    void* symbol(const char* name) const { return dlsym(handle_, name); }
    template <class F>
    F function(const char* name) const {
        // Casts the looked-up address to the pointer type given, normally decltype(&Export) from
        // medtide.h, so the test calls through the same signature a host uses. A missing symbol
        // yields a null pointer.
        return reinterpret_cast<F>(symbol(name));
    }

  private:
    void* handle_;
};

class MedtideAbi : public testing::InsuranceHis {
  protected:
    // The base SetUp runs first. The ASSERT then ends every test of this fixture at once when the
    // library could not be loaded.
    void SetUp() override {
        InsuranceHis::SetUp();
        ASSERT_TRUE(lib_.loaded()) << dlerror();
    }

    // Looks up the export's description in the medtide table and fills a CallInput with window 7,
    // the connection, one capacity and the named values. It then lets the description's invoke
    // marshal them into the export's own argument list at the address dlsym found.
    hisdesk::CallOutput call(const std::string& name, hisdb* db, int32_t capacity,
                             std::map<std::string, std::string> values = {}) {
        const hisdesk::ExportInfo* info = hisdesk::find_medtide_export(name);
        EXPECT_NE(info, nullptr);
        hisdesk::CallInput input;
        input.window = 7;
        input.database = db;
        input.capacity = capacity;
        input.values = std::move(values);
        return info->invoke(lib_.symbol(name.c_str()), *info, input);
    }

    // Keeps only the output values, in the order out.outputs yields them, so a case can compare
    // them with a plain list.
    static std::vector<std::string> texts(const hisdesk::CallOutput& out) {
        std::vector<std::string> v;
        for (const auto& [name, value] : out.outputs) v.push_back(value);
        return v;
    }

    MedtideLibrary lib_;
};

TEST_F(MedtideAbi, EveryExportIsFoundAndAnswersWithItsPresets) {
    struct Case {
        const char* name;
        int32_t result;
        std::vector<std::string> outputs;
    };
    // The flows not in this build say so in their message output.
    const std::string absent = ":本版本未包含该业务流程,未执行";
    const Case cases[] = {
        {"His_YBJSJK_Interface_Public", 0, {"", "failure", "多点结算业务" + absent}},
        {"His_YBJSJK_NEW", -1, {"", "99", "", ""}},
        {"His_YBJSJK_NEW_Service", -1, {"99", ""}},
        {"His_ZY_YBJK_Send", 0, {"", "病案首页上传" + absent}},
        {"His_Basy_YBJK", 0, {"", "病案首页上传" + absent}},
        {"His_XNHKSJB_ZY", 0, {"", "0", "新农合跨省结算" + absent, ""}},
        {"His_YBSYJK_NEW_ZY", 0, {"", "", "医保生育(新)接口" + absent, ""}},
    };
    // Ties the case list to the export table, so an export added to the table without a case here
    // fails the test.
    ASSERT_EQ(hisdesk::medtide_exports().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT rather than EXPECT, so a missing symbol ends this case before call invokes
        // through a null address.
        ASSERT_NE(lib_.symbol(c.name), nullptr);
        // The same value map serves every export. Its keys are parameter names such as PXTDM00,
        // AInPara and PZYBRXX.
        const auto out = call(c.name, db_, 255,
                              {{"PXTDM00", "5.0"},
                               {"AInPara", "<JKLXBH>20014</JKLXBH><MZZYBZ>0</MZZYBZ>"},
                               {"PJKLX00", "zybasy"},
                               {"PZYBRXX", "100001|ZY1|6002|0|0"},
                               {"PJKLXBH", "3103"},
                               {"PCOMMIT", "N"}});
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(texts(out), c.outputs);
    }
}

// The reserved exports read nothing: not even pointers that lead nowhere.
TEST_F(MedtideAbi, ReservedExportsAnswerWhateverTheyAreGiven) {
    // Non-null addresses with nothing mapped behind them: any read through them would fault, so a
    // clean return proves the export touches none of them.
    auto bogus = reinterpret_cast<MED_TEXT>(uintptr_t{1});
    auto bogus_db = reinterpret_cast<MED_HISDB>(uintptr_t{8});
    std::array<unsigned char, 256> o1{}, o2{}, o3{}, o4{};
    // o1 is prefilled with 0xCC, so o1[0] == 0 below shows the export wrote an empty counted text
    // rather than leaving the buffer alone.
    o1.fill(0xCC);
    auto fresh = lib_.function<decltype(&His_YBJSJK_NEW)>("His_YBJSJK_NEW");
    EXPECT_EQ(
        fresh(1, bogus_db, bogus, bogus, bogus, bogus, 1, bogus, 2, 3, 4, bogus, bogus, bogus, 5, 6,
              7, bogus, bogus, bogus, bogus, bogus, bogus, bogus, bogus, bogus, bogus, bogus, bogus,
              bogus, bogus, o1.data(), 255, o2.data(), 255, o3.data(), 255, o4.data(), 255),
        -1);
    EXPECT_EQ(o1[0], 0);
    // A counted output holds its length in byte 0 and its characters after it. The second output
    // carries the preset "99", as in the table test.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(o2.data() + 1), o2[0]), "99");
    EXPECT_EQ(o3[0], 0);
    EXPECT_EQ(o4[0], 0);

    auto service = lib_.function<decltype(&His_YBJSJK_NEW_Service)>("His_YBJSJK_NEW_Service");
    // Reuses o1 and o2. The service export's first output gets "99" and its second gets an empty
    // text.
    EXPECT_EQ(service(1, bogus_db, bogus, bogus, 1, bogus, 2, 3, o1.data(), 255, o2.data(), 255),
              -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(o1.data() + 1), o1[0]), "99");
    EXPECT_EQ(o2[0], 0);
}

// Whatever capacity the caller gives, nothing is written past it, and a null
// buffer is left alone.
TEST_F(MedtideAbi, NeverWritesPastTheCapacity) {
    auto settle =
        lib_.function<decltype(&His_YBJSJK_Interface_Public)>("His_YBJSJK_Interface_Public");
    // The version as a counted text: a length byte of 3, then the characters "5.0".
    const unsigned char version[] = {3, '5', '.', '0'};
    // Zero and negative capacities must write nothing after the count byte, exactly like a
    // capacity too small for any character.
    for (int32_t capacity : {0, 1, 3, 10, -1, -255}) {
        SCOPED_TRACE(capacity);
        std::array<unsigned char, 16> code;
        code.fill(0xCC);
        // Null first and third buffers must be left alone without changing the result of 0.
        EXPECT_EQ(settle(7, db_, version, "<JKLXBH>20014</JKLXBH>", "", nullptr, 255, code.data(),
                         capacity, nullptr, 255),
                  0);
        // Expected count is the capacity clamped to [0, 7], 7 being the length of "failure".
        // Capacity 3 gives a count of 3 and "fai"; capacity 10 gives 7; -255 gives 0.
        const std::size_t written = std::min<std::size_t>(capacity > 0 ? capacity : 0, 7);
        EXPECT_EQ(code[0], written);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(code.data() + 1), written),
                  std::string("failure").substr(0, written));
        // Every byte past the count and the written characters must still be 0xCC. With capacity
        // 3, bytes 4 through 15 are checked.
        for (std::size_t i = written + 1; i < code.size(); ++i) ASSERT_EQ(code[i], 0xCC) << i;
    }
}

// Passes the address of an int as the connection. The per-case result shows which exports answer 0
// and which answer -1 for it.
TEST_F(MedtideAbi, BrokenConnectionAnswersPerEntryPoint) {
    int garbage = 42;
    struct Case {
        const char* name;
        int32_t result;
    };
    const Case cases[] = {{"His_YBJSJK_Interface_Public", 0},
                          {"His_ZY_YBJK_Send", 0},
                          {"His_Basy_YBJK", 0},
                          {"His_XNHKSJB_ZY", -1},
                          {"His_YBSYJK_NEW_ZY", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is armed only before the settlement export, so dialogs_shown below must find
        // exactly one dialog, and it is that export's.
        if (c.result == 0 && std::string(c.name) == "His_YBJSJK_Interface_Public") {
            expect_message_dialog();
        }
        const auto out = call(c.name, reinterpret_cast<hisdb*>(&garbage), 255,
                              {{"AInPara", "<JKLXBH>20014</JKLXBH>"}, {"PJKLX00", "zybasy"}});
        EXPECT_EQ(out.result, c.result);
    }
    const auto shown = dialogs_shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "调用DLL异常");
    EXPECT_THAT(shown[0].texts.at("MemoMsg"), StartsWith("数据库链接异常:"));
}

// A host text is read through its length; its reference count stays as the
// host set it, and a string constant in read-only memory is read without a
// fault (the library writes neither the count nor the characters).
TEST_F(MedtideAbi, HostTextsAreReadOnly) {
    auto send = lib_.function<decltype(&His_ZY_YBJK_Send)>("His_ZY_YBJK_Send");
    // The count given here is what ref_count() must still report after both calls.
    const HostString kind("ZYCDRG", 3);
    HostString patient("100001|ZY1|6002|7001|1");
    // One page is mapped, filled with a whole host block (header and characters), then made
    // read-only. Any write by the library to the count or the characters would fault inside the
    // call.
    const long page = sysconf(_SC_PAGESIZE);
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // The block is built with a count of -1, as for a host string constant.
    const HostString constant("100002|ZY9|6001|0|1", -1);
    std::memcpy(memory, constant.block().data(), constant.block().size());
    ASSERT_EQ(mprotect(memory, page, PROT_READ), 0);
    // Host texts are passed as a pointer just past the header, to the first character, the same
    // form get() returns.
    const char* read_only = static_cast<const char*>(memory) + HostString::kHeader;

    std::array<unsigned char, 256> id{}, msg{};
    // The first call takes the read-only text as the patient parameter and null as the second
    // kind.
    EXPECT_EQ(
        send(7, db_, kind.get(), nullptr, 1001, read_only, id.data(), 255, msg.data(), 255, 0, 0),
        0);
    EXPECT_EQ(send(7, db_, kind.get(), kind.get(), 1001, patient.get(), id.data(), 255, msg.data(),
                   255, 0, 0),
              0);
    EXPECT_EQ(kind.ref_count(), 3);
    EXPECT_EQ(patient.ref_count(), 1);
    // The identifier output was left empty by both calls.
    EXPECT_EQ(id[0], 0);
    munmap(memory, page);

    // The calls reached the flow of the upper-case kind, which answers that
    // it is not in this build.
    EXPECT_THAT(text::gbk_to_utf8(std::string(reinterpret_cast<const char*>(msg.data() + 1),
                                              msg[0])),
                HasSubstr("CDRG数据上传"));
}

}  // namespace
}  // namespace medtide
