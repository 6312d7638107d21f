// The YL vendor's multi-point settlement through mps_client: the XML request
// of the order's Header and Body items, the answer written back, the
// simulation, and the library's failures.
#include "medtide/adapters/mps/mps_adapter.h"

#include "insurer_fixture.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

// Every test uses this one order number.
constexpr const char* kOrder = "YL20240305001";

// Fixture for the adapter tests. It sets the inpatient side, turns off commit and simulation, and
// seeds the order's message row with five items under Header, Body or no node.
class MpsAdapter : public testing::InsurerLibraries {
  protected:
    void SetUp() override {
        InsurerLibraries::SetUp();
        TJkxx.MZZYBZ = "1";
        TJkxx.COMMIT = "N";
        TJkxx.SFBDMNCS = "N";
        exec("insert into ZY_YBJK00 (DDLSH0) values ('" + std::string(kOrder) + "')");
        item("ZY_YBFSZX", kOrder, "Header", "1", 1, "jylx", "20022");
        item("ZY_YBFSZX", kOrder, nullptr, "3", 2, "xm0000", "林<小>芳");
        item("ZY_YBFSZX", kOrder, "Body", "2", 3, "zylsh0");
        item("ZY_YBFSZX", kOrder, "Body", "2", 4, "missing");
        item("ZY_YBFSZX", kOrder, "Header", "3", 5, "czy000", "1002");
    }
    // Runs the adapter for the order; 20022 is the default interface number. Outcomes appear in
    // ReCode, ERRMSG and the order's rows.
    bool call(double number = 20022) {
        return adapters::mps::Exe_YL_DDJS_DLL_MPS_Call(q_, upd_, kOrder, number, outcome());
    }
    std::string stored(const std::string& column) {
        return value_of("select " + column + " from ZY_YBJK00 where DDLSH0='" + kOrder + "'");
    }
};

TEST_F(MpsAdapter, AdmissionSendsTheOrdersElementsAndWritesTheAnswerBack) {
    auto& mps = fake("mps_client.dll");
    const std::string answer =
        "<response><result>0</result><msg>登记成功</msg><zylsh0> ZY88 </zylsh0></response>";
    mps.reply("MPS_Call", gbk(answer), 0);
    EXPECT_TRUE(call());
    // The Header lists jylx and czy000 in item order, and the Body holds only xm0000, whose node
    // is null. The items zylsh0 and missing are not sent. Values go in exactly as stored.
    EXPECT_EQ(utf8(mps.request("MPS_Call")),
              "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<request>\r\n<Header>\r\n"
              "<jylx>20022</jylx>\r\n<czy000>1002</czy000>\r\n</Header>\r\n<Body>\r\n"
              "<xm0000>林<小>芳</xm0000>\r\n</Body>\r\n</request>\r\n");
    EXPECT_EQ(ReCode, "0");
    EXPECT_EQ(ERRMSG, "登记成功");
    // The answer's zylsh0 is trimmed and written back. An item with no element in the answer stays
    // null.
    EXPECT_EQ(returned("ZY_YBFSZX", kOrder, "zylsh0"), "ZY88");
    EXPECT_EQ(returned("ZY_YBFSZX", kOrder, "missing"), "<null>");
    // The whole answer is kept in JKFHCS and its result code in JKFHBM.
    EXPECT_EQ(stored("JKFHCS"), answer);
    EXPECT_EQ(stored("JKFHBM"), "0");
}

TEST_F(MpsAdapter, EveryFailureOfTheLibraryReachesTheFlowWithItsReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* code;
        const char* message;
    };
    // Each case sets up one way for the library call to end. Every case expects false, with its
    // code and message in ReCode and ERRMSG.
    const Case cases[] = {
        {"platform refuses",
         [this] {
             fake("mps_client.dll")
                 .reply("MPS_Call", gbk("<result>-7</result><msg>重复登记</msg>"), 0);
         },
         "-7", "重复登记"},
        {"file missing", [] {}, "1",
         "多点结算通用交易接口异常:在应用程序目录下未找到:libmps_client.so"},
        {"file does not load", [this] { file_that_does_not_load("mps_client.dll"); }, "1",
         "多点结算通用交易接口异常:系统无法加载:libmps_client.so"},
        {"library raises", [this] { fake("mps_client.dll").reply("MPS_Call", "!throw"); }, "1",
         "多点结算通用交易异常:执行libmps_client.so中MPS_Call方法异常"},
        {"reply without result", [this] { fake("mps_client.dll").reply("MPS_Call", "!fill", 0); },
         "999999", "解析返回报文异常!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the library file and clearing the fakes keeps the previous case's library from
        // answering this one.
        std::filesystem::remove(host_.path() / "libmps_client.so");
        fakes_.clear();
        c.arrange();
        EXPECT_FALSE(call());
        EXPECT_EQ(ReCode, c.code);
        EXPECT_EQ(ERRMSG, c.message);
    }
    // The filled reply of the last case is kept whole in vendor_reply, 20480 characters long.
    EXPECT_EQ(TJkxx.vendor_reply, std::string(20480, 'x'));

    std::filesystem::remove(host_.path() / "libmps_client.so");
    fakes_.clear();
    // A library that loads but lacks the entry point fails with a message naming MPS_Call.
    library_without_entry_points("mps_client.dll");
    EXPECT_FALSE(call());
    EXPECT_THAT(std::string(ERRMSG), HasSubstr("MPS_Call"));
}

TEST_F(MpsAdapter, SimulationAnswersByInterfaceWithoutTheLibrary) {
    // With SFBDMNCS at "Y", no library is installed, and each interface number still gets a
    // simulated answer.
    TJkxx.SFBDMNCS = "Y";
    EXPECT_TRUE(call(20022));
    EXPECT_EQ(returned("ZY_YBFSZX", kOrder, "zylsh0"), "SIMZY0000001");
    EXPECT_TRUE(call(20024));
    EXPECT_EQ(ERRMSG, "院内模拟交互成功");
}

}  // namespace
}  // namespace medtide
