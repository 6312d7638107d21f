// The VM vendor's HTTP services: the multi-point settlement and the mobile
// settlement post the order's XML request to a service on loopback and write
// its answer back; the voucher token, the URL encoding and the JSON upload
// post.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "insurer_fixture.h"
#include "insurer_service_peer.h"
#include "medtide/adapters/ectoken/voucher_token.h"
#include "medtide/adapters/insurer_http.h"
#include "medtide/adapters/vm_settlement/uri_component.h"
#include "medtide/adapters/vm_settlement/vm_exchange.h"
#include "medtide/adapters/vm_settlement/vm_request.h"
#include "medtide/adapters/xml_service_answer.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Answer = testing::InsurerServicePeer::Answer;

constexpr const char* kOrder = "VM20240305001";
constexpr const char* kLogFolder = "多点结算交互日志";

// An address nothing listens on: a loopback port bound for a moment and let go.
std::string closed_url() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/vm";
}

// Matches a substring anywhere in any line, so a part of a log line is enough.
bool contains_line(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

class VmSettlement : public testing::InsurerLibraries {
  protected:
    // Simulation is off (SFBDMNCS "N") and logging is on, so every test talks to peer_ and can
    // inspect the log lines.
    void SetUp() override {
        InsurerLibraries::SetUp();
        TJkxx.MZZYBZ = "0";
        TJkxx.COMMIT = "N";
        TJkxx.SFBDMNCS = "N";
        TJkxx.Log_Open = "Y";
        TJkxx.ReadTimeout = 5000;
        // The multi-point calls post to chargeaddress and the mobile calls to serveraddr. Both
        // point at the loopback peer.
        TJkxx.chargeaddress = peer_.url("/vm");
        TJkxx.serveraddr = peer_.url("/yd/mobile");
        exec("insert into SF_YBJK00 (DDLSH0) values ('" + std::string(kOrder) + "')");
        // Items are (table, order, section, type, sequence, name, value). In the tests below,
        // types 1 and 3 are sent in sequence order, type 2 items are filled from the answer, and
        // the empty type-1 token is filled from a voucher or the context.
        item("SF_YBFSZX", kOrder, "Header", "1", 1, "jylx", "20014");
        item("SF_YBFSZX", kOrder, "Body", "3", 2, "xm0000", "林&小芳");
        item("SF_YBFSZX", kOrder, "Body", "1", 3, "token");
        item("SF_YBFSZX", kOrder, "Body", "2", 4, "jslsh0");
        item("SF_YBFSZX", kOrder, "Body", "2", 5, "jsxx00");
        item("SF_YBFSZX", kOrder, "Header", "3", 6, "czy000", "1002");
    }
    bool call(double number = 20014) {
        // The number selects the transaction. With DDLSH0_In set, 20014 posts to "/vm/settlement",
        // while 20017 posts to the bare "/vm".
        return adapters::vm_settlement::Exe_VM_DDJS_HTTP_Post(q_, upd_, kOrder, number, outcome());
    }
    bool call_mobile(double number = 20014) {
        return adapters::vm_settlement::Exe_VM_YDJS_HTTP_Post(q_, upd_, kOrder, number, outcome());
    }
    std::string stored(const std::string& column) {
        return value_of("select " + column + " from SF_YBJK00 where DDLSH0='" + kOrder + "'");
    }
    void voucher(int id, const std::string& order, const std::string& cached,
                 const std::string& token) {
        db::Query q(db_);
        q.set_sql("insert into BM_JKFHZ0 (ID0000, DDLSH0, HCXX00, ECTOKEN) values (:i,:o,:c,:t)");
        q.param("i", static_cast<double>(id));
        q.param("o", order);
        q.param("c", cached);
        q.param("t", token);
        q.exec();
    }

    // Records each request it receives and plays back the programmed answer, status and delay.
    testing::InsurerServicePeer peer_;
};

TEST_F(VmSettlement, OutpatientChargeWithAVoucherPostsTheEscapedRequestAndWritesTheAnswerBack) {
    TJkxx.DDLSH0_In = "PZ001";
    TJkxx.ECToken = "context-token";
    // The cached identity_token "tk<1>&" wins over both the "stale" ECTOKEN and the context token,
    // and it is XML-escaped in the body.
    voucher(1, "PZ001", R"({"data":{"identity_token":"tk<1>&"}})", "stale");
    const std::string answer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><response><result>0</result>"
        "<msg>结算成功</msg><qfje00>12.5</qfje00><jslsh0> JS77 </jslsh0>"
        "<jsxx00><zfje>3.00</zfje></jsxx00></response>";
    peer_.answer(answer);

    EXPECT_TRUE(call(20014));

    const auto requests = peer_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/vm/settlement");
    EXPECT_EQ(requests[0].content_type, "text/xml; Charset=UTF-8");
    // Lines end in CRLF and header elements follow their sequence numbers. The type-2 items jslsh0
    // and jsxx00 are absent, and & and < are escaped.
    EXPECT_EQ(requests[0].body,
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<request>\r\n<Header>\r\n"
              "<jylx>20014</jylx>\r\n<czy000>1002</czy000>\r\n</Header>\r\n<Body>\r\n"
              "<xm0000>林&amp;小芳</xm0000>\r\n<token>tk&lt;1&gt;&amp;</token>\r\n</Body>\r\n"
              "</request>\r\n");
    EXPECT_EQ(ReCode, "0");
    EXPECT_EQ(ERRMSG, "结算成功");
    EXPECT_EQ(MsgStr, answer);
    EXPECT_DOUBLE_EQ(TJkxx.QFJE00, 12.5);
    // Returned values are trimmed, so " JS77 " becomes "JS77", and an element with children keeps
    // its inner markup.
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "jslsh0"), "JS77");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "jsxx00"), "<zfje>3.00</zfje>");
    EXPECT_EQ(stored("JKFHCS"), answer);
    EXPECT_EQ(stored("JKFHBM"), "0");
    EXPECT_EQ(stored("JKFHXX"), "结算成功");

    const auto lines = all_log_lines(kLogFolder);
    EXPECT_TRUE(contains_line(lines, "Vomar多点结算平台.门诊.")) << ::testing::PrintToString(lines);
    // The token is logged only as ******. The following check confirms the raw value never reaches
    // the log.
    EXPECT_TRUE(contains_line(lines, "获取凭证结算token:******"));
    EXPECT_TRUE(contains_line(lines,
                              "执行通用交易接口返回结果:result(0:成功 非0:失败):[0] "
                              "欠费金额:[12.5] 错误信息:[结算成功]"));
    EXPECT_FALSE(contains_line(lines, "tk<1>&"));
}

TEST_F(VmSettlement, OtherInterfacesPostToTheBareAddressWithTheContextsTokenOrNone) {
    // A QFJE00 value left from an earlier answer must be reset to 0 when the new answer has no
    // qfje00.
    TJkxx.QFJE00 = 99;  // from an earlier answer
    peer_.answer("<response><result>0</result><msg>读卡成功</msg></response>");
    EXPECT_TRUE(call(20017));
    TJkxx.ECToken = "ctx&1";
    EXPECT_TRUE(call(20017));

    const auto requests = peer_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/vm");
    // Without a voucher or context token the element is sent empty. With ECToken "ctx&1" it is
    // sent escaped.
    EXPECT_THAT(requests[0].body, HasSubstr("\r\n<token></token>\r\n"));
    EXPECT_THAT(requests[1].body, HasSubstr("\r\n<token>ctx&amp;1</token>\r\n"));
    EXPECT_DOUBLE_EQ(TJkxx.QFJE00, 0);  // the answer has no arrears
}

TEST_F(VmSettlement, EveryFailureOfTheServiceFailsTheCallAndKeepsTheReturnedValues) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* code;
        const char* message_start;
    };
    // The message alone is kInsurerReplyLimit bytes long, so the wrapped reply exceeds the limit
    // and the call reports the 1048576-byte limit.
    const std::string oversize = "<response><result>0</result><msg>" +
                                 std::string(adapters::kInsurerReplyLimit, 'x') +
                                 "</msg></response>";
    const Case cases[] = {
        {"the service refuses",
         [&] { peer_.answer("<response><result>-3</result><msg>余额不足</msg></response>"); }, "-3",
         "余额不足"},
        {"HTTP 500", [&] { peer_.answer("<response><result>0</result></response>", 500); }, "1",
         "http访问异常,原因:HTTP 500"},
        {"the service is down", [&] { TJkxx.chargeaddress = closed_url(); }, "1",
         "http访问异常,原因:"},
        {"slower than the read time-out",
         [&] {
             TJkxx.ReadTimeout = 300;
             peer_.answer("<response><result>0</result></response>", 200, 5000);
         },
         "1", "http访问异常,原因:"},
        {"an answer cut short",
         [&] { peer_.answer("<response><result>0</result><msg>结算成功</msg><jslsh0>JS"); }, "",
         "返回报文不是有效的XML:"},
        {"an answer larger than any of the service's", [&] { peer_.answer(oversize); }, "1",
         "http访问异常,原因:reply larger than 1048576 bytes"},
        {"an empty answer", [&] { peer_.answer(""); }, "1", "http访问异常,原因:服务返回的报文为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets jslsh0 to "old" to show that a failure writes nothing back.
        exec("update SF_YBFSZX set JKFHZ0='old' where JKFSBM='jslsh0'");
        // The address and time-out are restored because the previous case's arrange may have
        // changed them.
        TJkxx.chargeaddress = peer_.url("/vm");
        TJkxx.ReadTimeout = 5000;
        c.arrange();
        EXPECT_FALSE(call());
        EXPECT_EQ(ReCode, c.code);
        EXPECT_TRUE(std::string(ERRMSG).starts_with(c.message_start)) << ERRMSG.str();
        EXPECT_GT(ERRMSG.size(), 0u);
        // ErrStr mirrors ERRMSG. Together with the prefix check, this holds for every failure
        // kind, including a truncated answer whose ReCode stays "".
        EXPECT_EQ(ErrStr, ERRMSG.str());
        EXPECT_EQ(returned("SF_YBFSZX", kOrder, "jslsh0"), "old");
    }
    // Only the slow case can produce this line, so the time-out is logged as "timed out".
    EXPECT_THAT(all_log_lines(kLogFolder), ::testing::Contains(HasSubstr("timed out")));
}

TEST_F(VmSettlement, SimulationAnswersWithoutCallingTheService) {
    // With simulation on, no request reaches the peer. The type-2 zylsh0 is filled with
    // "SIMZY0000001", and the mobile path reports its own success message.
    TJkxx.SFBDMNCS = "Y";
    item("SF_YBFSZX", kOrder, "Body", "2", 7, "zylsh0");
    EXPECT_TRUE(call(20022));
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "zylsh0"), "SIMZY0000001");
    EXPECT_TRUE(call_mobile(20024));
    EXPECT_EQ(ERRMSG, "院内模拟交互成功");
    EXPECT_TRUE(peer_.requests().empty());
}

TEST_F(VmSettlement, MobileSettlementPostsToItsAddressAndReadsCodeAndMessage) {
    TJkxx.ECToken = "ctx-token";
    // A voucher exists for PZ001, yet the mobile body carries the context token "ctx-token".
    TJkxx.DDLSH0_In = "PZ001";  // no voucher lookup on this path
    voucher(1, "PZ001", "", "voucher-token");
    peer_.answer([](const testing::InsurerServicePeer::Request&) {
        return Answer{
            "<response><code>0</code><message>移动结算成功</message>"
            "<jslsh0>M1</jslsh0><result>9</result></response>"};
    });
    EXPECT_TRUE(call_mobile(20014));
    auto requests = peer_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/yd/mobile");
    EXPECT_THAT(requests[0].body, HasSubstr("<token>ctx-token</token>"));
    EXPECT_EQ(ReCode, "0");
    EXPECT_EQ(ERRMSG, "移动结算成功");
    EXPECT_EQ(returned("SF_YBFSZX", kOrder, "jslsh0"), "M1");

    // A multi-point answer is no mobile answer: without its code it fails.
    peer_.answer("<response><result>0</result><msg>ok</msg></response>");
    // The answer is valid XML but has no code element, so the call fails with ReCode left "".
    EXPECT_FALSE(call_mobile());
    EXPECT_EQ(ReCode, "");
    EXPECT_EQ(ERRMSG, "返回报文中没有code元素");
    peer_.answer("busy", 500);
    EXPECT_FALSE(call_mobile());
    EXPECT_EQ(ReCode, "1");
    EXPECT_EQ(ERRMSG, "http访问异常,原因:HTTP 500");

    // The mobile service has its own read time-out, whatever ReadTimeout says.
    TJkxx.ReadTimeout = 100;
    // A 400 ms delay still succeeds even though ReadTimeout is 100, so the mobile time-out is
    // separate.
    peer_.answer("<response><code>0</code><message>慢但成功</message></response>", 200, 400);
    EXPECT_TRUE(call_mobile());
    EXPECT_EQ(ERRMSG, "慢但成功");

    const auto lines = all_log_lines(kLogFolder);
    // Each mobile step leaves its own log line, including the HTTP 500 failure from the earlier
    // call.
    for (const char* step :
         {"Vomar移动结算平台.门诊.", "移动结算.调用HTTP.开始", "移动结算.调用HTTP.开始执行Post方法",
          "移动结算.调用HTTP.结束执行Post方法", "移动结算.调用HTTP.结束",
          "移动结算.调用HTTP.异常:http访问异常,原因:HTTP 500"}) {
        EXPECT_TRUE(contains_line(lines, step)) << step;
    }
}

TEST_F(VmSettlement, VoucherTokenIsLookedUpByOrder) {
    // ECTOKEN values are padded with spaces and come back trimmed, except where a cached
    // identity_token is used.
    voucher(1, "PZ001", R"({"data":{"identity_token":"ID-TOKEN"}})", " EC1 ");
    voucher(2, "PZ002", "", " EC2 ");
    voucher(3, "1", R"({"data":{}})", " EC3 ");
    voucher(4, "PZ004", "<xml>not json</xml>", "EC4");
    const struct {
        const char* key;
        const char* kind;
        const char* token;
    } cases[] = {
        {"PZ001", "VMYBPZJS", "ID-TOKEN"}, {"PZ002", "VMYBPZJS", "EC2"},
        {"1", "VMYBPZJS", "EC3"},  // an order, never the row id 1
        {"PZ004", "VMYBPZJS", "EC4"},      {"PZ001", "OTHER", "EC1"},
        {"none", "VMYBPZJS", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(adapters::ectoken::Get_ECTOKEN(q_, c.key, c.kind), c.token);
    }
    // A missing table yields an empty token rather than an exception.
    exec("drop table BM_JKFHZ0");
    EXPECT_EQ(adapters::ectoken::Get_ECTOKEN(q_, "PZ001", "VMYBPZJS"), "");
}

TEST_F(VmSettlement, StoredElementsGoOutAsTheyStandWhenWellFormed) {
    using adapters::vm_settlement::element_to_send;
    // A well-formed stored element is sent as is, and stray & or < inside it is escaped while
    // existing entities stay. A stored text that is not the named element is rebuilt from the
    // value. An empty stored text yields "" whatever the value.
    EXPECT_EQ(element_to_send("a", "1", "<a><b>1</b></a>"), "<a><b>1</b></a>");
    EXPECT_EQ(element_to_send("a", "x&y", "<a>x&amp;y</a>"), "<a>x&amp;y</a>");
    EXPECT_EQ(element_to_send("a", "x<y", "<a>x<y</a>"), "<a>x&lt;y</a>");
    EXPECT_EQ(element_to_send("a", "x&y", "<a>x&amp;y&</a>"), "<a>x&amp;y&amp;</a>");
    EXPECT_EQ(element_to_send("a", "v&", "<b>broken"), "<a>v&amp;</a>");
    EXPECT_EQ(element_to_send("a", "v", ""), "");
}

TEST(VmServiceAnswer, ReadsElementsByNameAndRefusesWhatIsNotXml) {
    // Values are trimmed (" 0 " gives "0") and "NULL" reads as empty. An element with children
    // gives its inner markup, a repeated name gives the first match, and CDATA is unwrapped.
    const adapters::XmlServiceAnswer answer(
        "<response><result> 0 </result><msg>NULL</msg><detail><a>1</a><a>2</a></detail>"
        "<![CDATA[x]]><note><![CDATA[a<b]]></note></response>");
    EXPECT_TRUE(answer.readable());
    EXPECT_EQ(answer.element("result"), "0");
    EXPECT_EQ(answer.element("msg"), "");
    EXPECT_EQ(answer.element("detail"), "<a>1</a><a>2</a>");
    EXPECT_EQ(answer.element("a"), "1");
    EXPECT_EQ(answer.element("note"), "a<b");
    EXPECT_EQ(answer.element("missing"), "");

    // Empty, unclosed, non-XML and mismatched inputs all leave readable() false with a problem
    // text, and every lookup returns "".
    for (const char* broken : {"", "<result>0</result><msg>", "result=0", "<a></b>"}) {
        const adapters::XmlServiceAnswer unreadable(broken);
        EXPECT_FALSE(unreadable.readable()) << broken;
        EXPECT_FALSE(unreadable.problem().empty());
        EXPECT_EQ(unreadable.element("result"), "");
    }
}

TEST(VmUriComponent, EncodesAsTheServiceDecodes) {
    // A space becomes '+', the unreserved set !'()*-._~ and alphanumerics pass unchanged, and
    // other characters go out as their UTF-8 bytes in upper-case %XX form.
    const std::pair<const char*, const char*> cases[] = {
        {"a b", "a+b"},
        {"!'()*-._~AZaz09", "!'()*-._~AZaz09"},
        {"中", "%E4%B8%AD"},
        {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"},
        {"<x>\n\"", "%3Cx%3E%0A%22"},
        {"", ""},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(adapters::vm_settlement::encodeURIComponent(plain), encoded) << plain;
    }
}

TEST(JsonUploadPost, ReturnsTheBodyAsItArrivesAndThrowsOnFailure) {
    testing::InsurerServicePeer peer;
    peer.answer(R"({"code":"0","msg":"上传成功"})");
    // The body is returned unchanged, and the request carries content type application/json.
    EXPECT_EQ(adapters::IdHTTPPostJson(peer.url("/upload"), R"({"bah":"病案"})"),
              R"({"code":"0","msg":"上传成功"})");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].content_type, "application/json");
    EXPECT_EQ(requests[0].body, R"({"bah":"病案"})");

    peer.answer("down for maintenance", 500);
    // A 500 status throws runtime_error whose text is exactly "HTTP 500".
    try {
        adapters::IdHTTPPostJson(peer.url("/upload"), "{}");
        ADD_FAILURE() << "a 500 answer must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "HTTP 500");
    }
    EXPECT_THROW(adapters::IdHTTPPostJson(closed_url(), "{}"), std::runtime_error);
    // A body that is not valid UTF-8 also throws.
    peer.answer("\xB2\xA1");  // GBK, not UTF-8
    EXPECT_THROW(adapters::IdHTTPPostJson(peer.url("/upload"), "{}"), std::runtime_error);
}

}  // namespace
}  // namespace medtide
