// The entry-point frame in-process: what each export leaves in the insurance
// context, how it treats a bad connection, bad texts and a call that enters
// while another runs, and that the host form never outlives a call.
#include <cstring>
#include <stdexcept>

#include "common/gbk.h"
#include "insurance_fixture.h"
#include "medtide.h"
#include "medtide/context/key_text.h"
#include "medtide/exports/call_frame.h"
#include "medtide/exports/host_string.h"
#include "medtide/hospital/ybjk_main.h"
#include "ui/renderer.h"

namespace medtide {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A counted GBK text built from UTF-8, as the host passes it.
struct CountedArg {
    // One length byte, then the GBK bytes, so the converted text must fit in 255 bytes.
    explicit CountedArg(std::string_view utf8) {
        const std::string gbk = text::utf8_to_gbk(utf8);
        bytes.push_back(static_cast<unsigned char>(gbk.size()));
        bytes.insert(bytes.end(), gbk.begin(), gbk.end());
    }
    const unsigned char* get() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

// A host text built from UTF-8.
HostString host_text(std::string_view utf8) {
    // Converts to GBK before building the host block, as a host passes its texts.
    return HostString(text::utf8_to_gbk(utf8));
}

// Zero-initialised, so an output the library never wrote reads as an empty text.
struct Out {
    unsigned char buffer[256] = {};
    std::string utf8() const {
        return text::gbk_to_utf8(
            std::string_view(reinterpret_cast<const char*>(buffer + 1), buffer[0]));
    }
};

class EntryFrame : public testing::InsuranceHis {
  protected:
    // Passes the version as a counted text and the two requests as zero-terminated GBK. The three
    // outputs go to ddlsh_, code_ and msg_, each with capacity 255.
    int32_t settlement(hisdb* db, const std::string& in_para, const std::string& in_other = "",
                       const std::string& version = "5.0") {
        const std::string in = text::utf8_to_gbk(in_para), other = text::utf8_to_gbk(in_other);
        return His_YBJSJK_Interface_Public(7, db, CountedArg(version).get(), in.c_str(),
                                           other.c_str(), ddlsh_.buffer, 255, code_.buffer, 255,
                                           msg_.buffer, 255);
    }
    std::vector<std::string> outputs() const { return {ddlsh_.utf8(), code_.utf8(), msg_.utf8()}; }

    // Passes kind and patient as host texts, null as the second kind, and id_ and msg_ as the
    // outputs.
    int32_t upload(hisdb* db, const char* kind, const char* patient, double operator_id = 1001) {
        const HostString k = host_text(kind), p = host_text(patient);
        return His_ZY_YBJK_Send(7, db, k.get(), nullptr, operator_id, p.get(), id_.buffer, 255,
                                msg_.buffer, 255, 0, 0);
    }

    std::vector<std::string> lines_of(const std::string& folder, const std::string& prefix = "") {
        return testing::log_lines(log_file(folder, prefix));
    }

    // Shared by every call in a test. Each call overwrites what it writes, and what it leaves
    // untouched keeps an earlier call's value.
    Out ddlsh_, code_, msg_, id_;
};

TEST_F(EntryFrame, SettlementRequestLandsInTheContextWithTheDictionary) {
    dictionary("多点结算接口参数", {{"Open_MZ", "Y"}, {"pRegion", "3502"}, {"Log_Open", "Y"}});
    const std::string request =
        "<INXML><JKLXBH>20014</JKLXBH><JKLX00>DD</JKLX00><MZZYBZ>0</MZZYBZ>"
        "<CZY000>1001</CZY000><CZYXM0>收费员张三</CZYXM0><CZYKS0>12</CZYKS0>"
        "<BRID00>100001</BRID00><ZYGHID>5001</ZYGHID><CARDNO> YB001 </CARDNO>"
        "<JZDH00>7001</JZDH00><COMMIT>Y</COMMIT><DDJSCZJE>12.5</DDJSCZJE>"
        "<DDJSCZYXM>李四</DDJSCZYXM><BKE284>NULL</BKE284></INXML>";
    // The version "9.0" lands in XTDM00, and MainFormHandle is read from the second text.
    EXPECT_EQ(settlement(db_, request, "<MainFormHandle>4711</MainFormHandle>", "9.0"), 0);

    // The flow is not in this build: the host is told so.
    EXPECT_EQ(outputs(), (std::vector<std::string>{
                             "", "failure", "多点结算业务:本版本未包含该业务流程,未执行"}));
    EXPECT_EQ(TJkxx.JKLXBH, 20014);
    EXPECT_EQ(TJkxx.JKLXMC, "门诊收费[诊间结算]");
    EXPECT_EQ(TJkxx.JKLX00, "DD");
    EXPECT_EQ(TJkxx.MZZYBZ, "0");
    EXPECT_EQ(TJkxx.CZY000, 1001);
    EXPECT_EQ(TJkxx.CZYXM0, "收费员张三");
    EXPECT_EQ(TJkxx.CZYKS0, 12);
    EXPECT_EQ(TJkxx.BRID00, 100001);
    EXPECT_EQ(TJkxx.ZYGHID, 5001);
    // The card number's surrounding spaces are trimmed.
    EXPECT_EQ(TJkxx.CARDNO, "YB001");
    EXPECT_EQ(TJkxx.JZDH00, 7001);
    EXPECT_EQ(TJkxx.COMMIT, "Y");
    EXPECT_EQ(TJkxx.DDJSCZJE, 12.5);
    EXPECT_EQ(TJkxx.DDJSCZYXM, "李四");
    EXPECT_EQ(TJkxx.BKE284, "");   // the word null reads as empty
    EXPECT_EQ(TJkxx.SFZDJD, "N");  // not in the request: dialogs shown
    EXPECT_EQ(TJkxx.MainFormHandle, 4711);
    EXPECT_EQ(TJkxx.XTDM00, "9.0");
    EXPECT_EQ(TJkxx.InData, request);
    EXPECT_EQ(TJkxx.Log_Title, "多点结算交互日志");
    EXPECT_EQ(TJkxx.ZDMC00, "多点结算接口参数");
    // The hospital ID comes from BM_YYXX00 in the database; the next test changes it there.
    EXPECT_EQ(TJkxx.YYID00, "450000001");
    // The dictionary, with the defaults of what it lacks.
    EXPECT_EQ(TJkxx.Open_MZ, "Y");
    EXPECT_EQ(TJkxx.pRegion, "3502");
    // Not in the dictionary, so the default "YH" applies.
    EXPECT_EQ(TJkxx.DDJSCJBM, "YH");
    // The host form exists only during the call.
    EXPECT_EQ(FrmYBJKMain, nullptr);
    EXPECT_THAT(lines_of("多点结算交互日志", "DDJK_"),
                ElementsAre(AllOf(HasSubstr("多点结算业务"), HasSubstr("本版本未包含该业务流程"))));
}

TEST_F(EntryFrame, OneHospitalsOutpatientChargesWithAnOrderGoToTheVmPlatform) {
    struct Case {
        const char* hospital;
        const char* request;
        const char* vendor;
    };
    // VM is chosen only for hospital 408527 with MZZYBZ 0 and an order number. Each other case
    // lacks exactly one of these three.
    const Case cases[] = {
        {"408527", "<JKLXBH>20014</JKLXBH><MZZYBZ>0</MZZYBZ><DDLSH0>D1</DDLSH0>", "VM"},
        {"408527", "<JKLXBH>20014</JKLXBH><MZZYBZ>0</MZZYBZ>", "YH"},
        {"408527", "<JKLXBH>20014</JKLXBH><MZZYBZ>1</MZZYBZ><DDLSH0>D1</DDLSH0>", "YH"},
        {"450000001", "<JKLXBH>20014</JKLXBH><MZZYBZ>0</MZZYBZ><DDLSH0>D1</DDLSH0>", "YH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hospital) + c.request);
        exec(std::string("update BM_YYXX00 set YYID00='") + c.hospital + "'");
        settlement(db_, c.request);
        EXPECT_EQ(TJkxx.DDJSCJBM, c.vendor);
    }
}

TEST_F(EntryFrame, RoutesThatLeaveTheMultiPointPathSkipItsDictionary) {
    dictionary("多点结算接口参数", {{"pRegion", "3502"}, {"Log_Open", "Y"}});
    struct Case {
        const char* request;
        const char* flow;
        bool context_prepared;
    };
    // FactoryCode routes leave before the context is prepared, so ZDMC00 stays empty. The others
    // prepare it, but none of them reads the dictionary, so pRegion stays empty too.
    const Case cases[] = {
        {"<FactoryCode>VMIE</FactoryCode><JKLXBH>20014</JKLXBH>", "新VM厂商", false},
        {"<FactoryCode>YB</FactoryCode>", "YB厂商", false},
        {"<JKLXBH>20015</JKLXBH>", "移动医保结算冲销", true},
        {"<JKLXBH>5001</JKLXBH><JKLX00>RQDSC</JKLX00>", "日清单上传", true},
        {"<JKLXBH>20014</JKLXBH><JKLX00>YD</JKLX00>", "移动医保结算", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Resets the context, so each case sees only the values of its own call.
        TJkxx = PJKXX{};
        std::filesystem::remove_all(host_.path() / "多点结算交互日志");
        EXPECT_EQ(settlement(db_, c.request), 0);
        EXPECT_EQ(TJkxx.pRegion, "");
        EXPECT_EQ(TJkxx.Log_Title, "多点结算交互日志");  // the export's own log
        EXPECT_EQ(TJkxx.ZDMC00, c.context_prepared ? "多点结算接口参数" : "");
        EXPECT_EQ(FrmYBJKMain, nullptr);
        // The answer says which flow this build lacks; the route's own
        // settings (and their log switch) were never read, so nothing is
        // logged.
        EXPECT_THAT(msg_.utf8(), AllOf(HasSubstr(c.flow), HasSubstr("本版本未包含该业务流程")));
        EXPECT_THAT(all_log_lines("多点结算交互日志"), IsEmpty());
    }
}

TEST_F(EntryFrame, KeyTextsReadOnlyBalancedTags) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Traced: spaces are trimmed, "null" in any case reads empty, an unclosed or unopened tag
    // reads empty, a closing tag before the opening one is passed over, and "<KK>" does not match
    // K.
    for (const Case& c :
         {Case{"<K>20014</K>", "20014"}, Case{"<K> 20014 </K>", "20014"}, Case{"<K>nUlL</K>", ""},
          Case{"<K>20014", ""}, Case{"20014</K>", ""}, Case{"</K>x<K>20014</K>", "20014"},
          Case{"<K></K>", ""}, Case{"<KK>1</KK>", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_key(c.text, "K"), c.value);
    }
    EXPECT_EQ(read_number_key("<K>abc</K>", "K"), 0);
    // The whole-number reader rejects a fraction as 0 but accepts a leading plus sign.
    EXPECT_EQ(read_whole_number_key("<H>12.5</H>", "H"), 0);
    EXPECT_EQ(read_whole_number_key("<H>+77</H>", "H"), 77);
    EXPECT_EQ(read_whole_number_key("", "H"), 0);

    // Through the export: an interface number of null, or cut off, is 0.
    for (const char* request : {"<JKLXBH>null</JKLXBH>", "<JKLXBH>20014"}) {
        SCOPED_TRACE(request);
        settlement(db_, request);
        EXPECT_EQ(TJkxx.JKLXBH, 0);
        // Interface number 0 takes the name used for undefined interfaces.
        EXPECT_EQ(TJkxx.JKLXMC, "未明确定义");
    }
}

TEST_F(EntryFrame, BrokenConnectionIsShownAndTheSettlementAnswersZero) {
    int garbage = 42;
    hisdb* closed = nullptr;
    // Opened and then closed, so the pointer refers to a connection that was once valid.
    ASSERT_EQ(hisdb_open("sqlite::memory:", &closed), HISDB_OK);
    hisdb_close(closed);
    for (hisdb* bad : {static_cast<hisdb*>(nullptr), reinterpret_cast<hisdb*>(&garbage), closed}) {
        // One dialog is armed for each of the three bad connections.
        expect_message_dialog();
        EXPECT_EQ(settlement(bad, "<JKLXBH>20014</JKLXBH>"), 0);
        EXPECT_EQ(outputs()[0], "");
        EXPECT_EQ(outputs()[1], "failure");
        EXPECT_THAT(outputs()[2], StartsWith("数据库链接异常:"));
        EXPECT_EQ(FrmYBJKMain, nullptr);
    }
    const auto shown = dialogs_shown();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& d : shown) {
        EXPECT_EQ(d.form, "TfrmYBJKMessage");
        EXPECT_EQ(d.caption, "调用DLL异常");
        EXPECT_THAT(d.texts.at("MemoMsg"), StartsWith("数据库链接异常:"));
        // The detail text repeats the message.
        EXPECT_EQ(d.texts.at("memoMsgDetails"), d.texts.at("MemoMsg"));
    }
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(EntryFrame, InpatientEntriesAnswerMinusOneForABrokenConnection) {
    const CountedArg empty("");
    Out a, b, c, d;
    // The inpatient exports answer -1 for a null connection and record the error in the internal
    // log.
    EXPECT_EQ(His_XNHKSJB_ZY(7, nullptr, empty.get(), 1, 1001, empty.get(), 12, 100001, 6001,
                             empty.get(), 0, empty.get(), empty.get(), empty.get(), empty.get(),
                             a.buffer, 255, b.buffer, 255, c.buffer, 255, d.buffer, 255),
              -1);
    // The second outputs keep their presets: "0" for this export and empty for the maternity one.
    EXPECT_EQ(b.utf8(), "0");
    EXPECT_EQ(His_YBSYJK_NEW_ZY(7, nullptr, empty.get(), 3103, 1001, empty.get(), 12, 100001, 6001,
                                empty.get(), 0, 0, 0, empty.get(), empty.get(), a.buffer, 255,
                                b.buffer, 255, c.buffer, 255, d.buffer, 255),
              -1);
    EXPECT_EQ(b.utf8(), "");
    EXPECT_EQ(FrmYBJKMain, nullptr);
    EXPECT_THAT(lines_of("通用接口HIS内部日志"),
                ElementsAre(HasSubstr("His_XNHKSJB_ZY调用异常:数据库链接异常:"),
                            HasSubstr("His_YBSYJK_NEW_ZY调用异常:数据库链接异常:")));
}

TEST_F(EntryFrame, EscapedErrorIsAnsweredWithTheFailureResultAndTheFormIsFreed) {
    Out out;
    const TextOut preset(out.buffer, 255);
    bool form_seen = false;
    // run_export takes the export name, window, output presets and failure result. The body
    // throws, and run_export answers -1, writes the preset "99" and logs the error under His_Test.
    const int32_t result = run_export({"His_Test", 7, {{preset, "99"}}, -1}, [&]() -> int32_t {
        HostFormScope host(7, db_);
        // Checked inside the body, since the form is bound to the global only while the scope
        // lives.
        form_seen = FrmYBJKMain == &host.form() && host.form().bound();
        throw std::runtime_error("流程异常");
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(form_seen);
    // HostFormScope's destructor ran as the exception unwound, so the global is null again.
    EXPECT_EQ(FrmYBJKMain, nullptr);
    EXPECT_EQ(out.utf8(), "99");
    EXPECT_THAT(lines_of("通用接口HIS内部日志"),
                ElementsAre(HasSubstr("His_Test调用异常:流程异常")));
}

TEST_F(EntryFrame, HostFormWorksOnTheHostsConnectionAndItsTransaction) {
    {
        // Binding the form sets the owner window to the host's, 7, and points all four form
        // queries at the host's connection.
        HostFormScope host(7, db_);
        TFrmYBJKMain& form = host.form();
        EXPECT_EQ(ui::owner_window(), 7u);
        for (db::Query* q : {&form.Qrycomm, &form.QryCommit, &form.qryGeneral, &form.Qry05}) {
            EXPECT_EQ(q->database(), db_);
        }
        exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('T_COMMIT', '1')");
        // Statements run through the form act on the host's transaction. COMMIT keeps T_COMMIT
        // after the scope, and rollback discards T_ROLLBACK.
        ExecSQLText(form.QryCommit, "COMMIT");
        exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('T_ROLLBACK', '1')");
        ExecSQLText(form.qryGeneral, "rollback");
        // A failing statement is shown and goes no further; the raising
        // variant hands it to the flow.
        ExecSQLText(form.qryGeneral, "commit work now");
        // The raising variant throws db::Error instead of showing a box, so exactly one message
        // box is counted below.
        EXPECT_THROW(exec_sql_or_raise(form.qryGeneral, "commit work now"), db::Error);
    }
    EXPECT_EQ(value_of("select VALUE0 from XT_XTCS00 where NAME00='T_COMMIT'"), "1");
    // "<no row>" is what value_of returns when the select finds nothing.
    EXPECT_EQ(value_of("select VALUE0 from XT_XTCS00 where NAME00='T_ROLLBACK'"), "<no row>");
    ASSERT_EQ(message_boxes().size(), 1u);
    EXPECT_THAT(message_boxes()[0].text, HasSubstr("syntax error"));
}

TEST_F(EntryFrame, CallEnteringWhileAnotherRunsIsRefusedAndLeavesTheContext) {
    Out inner_code;
    int32_t inner = 99;
    // No presets and a result of 0 for the outer call. Its body sets a log title the nested call
    // must not replace.
    run_export({"His_Test", 7, {}, 0}, [&] {
        TJkxx.Log_Title = "外层调用";
        // Null version, second text and first output; only the code output is given a buffer.
        inner = His_YBJSJK_Interface_Public(7, db_, nullptr, "<JKLXBH>20014</JKLXBH>", nullptr,
                                            nullptr, 255, inner_code.buffer, 255, nullptr, 255);
        return 1;
    });
    // The nested call is refused with result 0 and "failure". The outer call's context keeps its
    // log title, and JKLXBH never takes 20014.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(inner_code.utf8(), "failure");
    EXPECT_EQ(TJkxx.Log_Title, "外层调用");
    EXPECT_EQ(TJkxx.JKLXBH, 0);
}

TEST_F(EntryFrame, UploadEntryTakesThePatientParameterFieldByField) {
    struct Case {
        const char* parameter;
        double BRID00;
        const char* ZYH000;
        double ZYID00, JZDH00;
        const char* BRCS05;
    };
    // The patient parameter splits on "|" into BRID00, ZYH000, ZYID00, JZDH00 and BRCS05. Fields
    // are trimmed, a non-number reads 0, and a missing field reads 0 or empty.
    const Case cases[] = {
        {"100001| ZY2024002 |6002|7001|1", 100001, "ZY2024002", 6002, 7001, "1"},
        {"100001|ZY2024002", 100001, "ZY2024002", 0, 0, ""},
        {"abc||6002", 0, "", 6002, 0, ""},
        {"", 0, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // A stale name shows the patient record is cleared on each call.
        TBrxx.BRXM00 = "上一位病人";
        EXPECT_EQ(upload(db_, "zycdrg", c.parameter), 0);
        EXPECT_EQ(TBrxx.BRID00, c.BRID00);
        EXPECT_EQ(TBrxx.ZYH000, c.ZYH000);
        EXPECT_EQ(TBrxx.ZYID00, c.ZYID00);
        EXPECT_EQ(TBrxx.JZDH00, c.JZDH00);
        EXPECT_EQ(TBrxx.BRCS05, c.BRCS05);
        EXPECT_EQ(TBrxx.BRXM00, "");  // the patient record starts afresh
        EXPECT_EQ(TYbjk.ZYBRXX, c.parameter);
        EXPECT_EQ(TYbjk.JKLX00, "zycdrg");
        EXPECT_EQ(TYbjk.CZY000, 1001);
        EXPECT_EQ(TYbjk.COMMIT, "N");
        EXPECT_EQ(TYgxx.YGBH00, 1001);
    }
    // Null host texts are empty texts.
    EXPECT_EQ(
        His_ZY_YBJK_Send(7, db_, nullptr, nullptr, 1001, nullptr, nullptr, 0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(TBrxx.BRID00, 0);
    EXPECT_EQ(TYbjk.JKLX00, "");
}

TEST(HostText, IsReadThroughItsLength) {
    // The host's length counts, not the terminating zero; null and a
    // negative length are empty.
    HostString text("100001|ZY1|6002");
    std::vector<char> block = text.block();
    const int32_t six = 6;
    // Overwrites the length field just after the first int32 of the header. A length of 6 gives
    // "100001", so the characters beyond it are not read.
    std::memcpy(block.data() + sizeof(int32_t), &six, sizeof six);
    EXPECT_EQ(host_text_in(block.data() + HostString::kHeader), "100001");
    const int32_t negative = -1;
    std::memcpy(block.data() + sizeof(int32_t), &negative, sizeof negative);
    EXPECT_EQ(host_text_in(block.data() + HostString::kHeader), "");
    EXPECT_EQ(host_text_in(nullptr), "");
    EXPECT_EQ(host_text_in(HostString(text::utf8_to_gbk("病案首页")).get()), "病案首页");
}

TEST_F(EntryFrame, UploadEntryReadsTheSwitchesWithTheirDefault) {
    // One switch is set to R and another deleted, so the value read and the default "N" can both
    // be seen.
    exec("update XT_XTCS00 set VALUE0='R' where NAME00='ZY_SFQYBASYCSJK'");
    exec("delete from XT_XTCS00 where NAME00='ZY_BAFSSFTSFCDRG'");
    upload(db_, "zycdrg", "100001");
    EXPECT_EQ(TXtcs.ZY_SFQYBASYCSJK, "R");
    EXPECT_EQ(TXtcs.ZY_BAFSSFTSFCDRG, "N");
    EXPECT_EQ(TXtcs.ZY_YBBRCYJSSFBCWJ, "N");
}

TEST_F(EntryFrame, UploadKindSelectsAFlowIgnoringCaseAndUnknownKindsRunNone) {
    struct Case {
        const char* kind;
        const char* flow;  // the flow whose absence the log reports, or none
    };
    const Case cases[] = {{"ZYCDRG", "CDRG数据上传"},
                          {"zycdrgcx", "CDRG数据撤销"},
                          {"ZyCdrgSh", "CDRG数据上报审核"},
                          {"gszybasy", "病案首页上传"},
                          {"ZYBASYCX", "病案首页撤销"},
                          {"yjjzsf", "门诊结算补传"},
                          {"zybasy2", nullptr},
                          {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        msg_ = Out{};
        // Prefills the message output, so an unknown kind can be shown to leave it untouched.
        msg_.buffer[0] = 4;  // what the host passed: "kept"
        std::memcpy(msg_.buffer + 1, "kept", 4);
        EXPECT_EQ(upload(db_, c.kind, "100001|ZY1|6002|0|0"), 0);
        if (c.flow == nullptr) {
            EXPECT_EQ(msg_.utf8(), "kept");
        } else {
            EXPECT_THAT(msg_.utf8(), AllOf(HasSubstr(c.flow), HasSubstr("本版本未包含该业务流程")));
        }
    }
    // The upload flows read their own log switches: none is known, none logs.
    EXPECT_FALSE(std::filesystem::exists(log_file("通用接口HIS内部日志")));
}

TEST_F(EntryFrame, FrontPageEntryServesOnlyTheFrontPageKinds) {
    const HostString version = host_text("7.0"), cdrg = host_text("zycdrg"),
                     basy = host_text("zybasy"), patient = host_text("100002|ZY1|6001|0|0");
    // The zycdrg kind leaves the message empty, yet the version, hospital ID and patient are still
    // taken into the context.
    EXPECT_EQ(His_Basy_YBJK(7, db_, version.get(), cdrg.get(), nullptr, 1002, patient.get(),
                            id_.buffer, 255, msg_.buffer, 255, 0, 0),
              0);
    EXPECT_EQ(msg_.utf8(), "");
    EXPECT_EQ(TYbjk.XTDM00, "7.0");
    EXPECT_EQ(TYbjk.YYID00, "450000001");
    EXPECT_EQ(TBrxx.ZYID00, 6001);

    EXPECT_EQ(His_Basy_YBJK(7, db_, version.get(), basy.get(), nullptr, 1002, patient.get(),
                            id_.buffer, 255, msg_.buffer, 255, 0, 0),
              0);
    // The zybasy kind reaches the front-page upload flow.
    EXPECT_THAT(msg_.utf8(), HasSubstr("病案首页上传"));
}

TEST_F(EntryFrame, UploadWithABrokenConnectionStillRunsItsFlow) {
    const HostString kind = host_text("zybasy"), patient = host_text("100001");
    // With a null connection, the error goes to the internal log, yet the flow still answers. The
    // switches keep their default "N".
    EXPECT_EQ(His_ZY_YBJK_Send(7, nullptr, kind.get(), nullptr, 1001, patient.get(), id_.buffer,
                               255, msg_.buffer, 255, 0, 0),
              0);
    EXPECT_THAT(lines_of("通用接口HIS内部日志"), ElementsAre(HasSubstr("数据库链接异常:")));
    EXPECT_THAT(msg_.utf8(), HasSubstr("病案首页上传"));
    EXPECT_EQ(TXtcs.ZY_SFQYBASYCSJK, "N");
    EXPECT_EQ(FrmYBJKMain, nullptr);
}

TEST_F(EntryFrame, MaternityEntryPreparesTheInterfaceAndThePatient) {
    dictionary("医保生育(新)接口参数", {{"Open_ZY", "Y"}, {"Log_Open", "Y"}});
    Out a, b, c, d;
    const CountedArg name("收费员李四"), zyh("ZY2024002"), incs("<IN/>"), commit("Y"), empty("");
    // Interface number 3103 selects the zysyjs settlement with second code SY03. The patient name
    // is read from the database for patient 100001.
    EXPECT_EQ(His_YBSYJK_NEW_ZY(7, db_, empty.get(), 3103, 1002, name.get(), 21, 100001, 6002,
                                zyh.get(), 888.5, 7001, 31, incs.get(), commit.get(), a.buffer, 255,
                                b.buffer, 255, c.buffer, 255, d.buffer, 255),
              0);
    EXPECT_EQ(TYbjk.JKLXBH, 3103);
    EXPECT_EQ(TYbjk.interface_code, "zysyjs");
    EXPECT_EQ(TYbjk.second_code, "SY03");
    EXPECT_EQ(TYbjk.display_name, "生育结算");
    EXPECT_EQ(TYbjk.CZYXM0, "收费员李四");
    EXPECT_EQ(TYbjk.HJJE00, 888.5);
    EXPECT_EQ(TYbjk.ID0000, 31);
    EXPECT_EQ(TYbjk.INCS00, "<IN/>");
    EXPECT_EQ(TYbjk.COMMIT, "Y");
    EXPECT_EQ(TYbjk.log_title, "医保生育(新)接口日志");
    EXPECT_EQ(TYbjk.YYID00, "450000001");
    EXPECT_EQ(TXtcs.Open_ZY, "Y");
    EXPECT_EQ(TBrxx.BRXM00, "陈明");
    EXPECT_EQ(TBrxx.ZYH000, "ZY2024002");
    EXPECT_THAT(lines_of("医保生育(新)接口日志"), Contains(HasSubstr("医保生育(新)接口")));
    EXPECT_THAT(c.utf8(), HasSubstr("本版本未包含该业务流程"));

    // With the interface's log switched off, nothing is logged.
    std::filesystem::remove_all(host_.path() / "医保生育(新)接口日志");
    // Switches the interface's log off in the dictionary and commits, so the next call reads the
    // new value.
    exec("update BM_TYZD00 set MC0000='N' where ZDMC00='医保生育(新)接口参数' and BH0000='Log_Open'");
    exec("COMMIT");
    His_YBSYJK_NEW_ZY(7, db_, empty.get(), 3103, 1002, name.get(), 21, 100001, 6002, zyh.get(),
                      888.5, 7001, 31, incs.get(), commit.get(), a.buffer, 255, b.buffer, 255,
                      c.buffer, 255, d.buffer, 255);
    EXPECT_THAT(all_log_lines("医保生育(新)接口日志"), IsEmpty());
}

// The multi-point log's file names belong to the settlement export: a later
// call of another export writes its own file, and a settlement whose log is
// switched off writes nothing.
TEST_F(EntryFrame, LogFilesFollowTheCallingExport) {
    dictionary("多点结算接口参数", {{"Log_Open", "Y"}});
    settlement(db_, "<JKLXBH>20014</JKLXBH><JKLX00>DD</JKLX00><MZZYBZ>0</MZZYBZ>");
    EXPECT_THAT(lines_of("多点结算交互日志", "DDJK_"), ElementsAre(HasSubstr("多点结算业务")));

    const HostString kind = host_text("zybasy"), patient = host_text("100001");
    His_ZY_YBJK_Send(7, nullptr, kind.get(), nullptr, 1001, patient.get(), id_.buffer, 255,
                     msg_.buffer, 255, 0, 0);
    EXPECT_THAT(lines_of("通用接口HIS内部日志"), ElementsAre(HasSubstr("数据库链接异常:")));
    // The upload's error goes to the internal log without the DDJK_ prefix used by the settlement
    // export.
    EXPECT_FALSE(std::filesystem::exists(log_file("通用接口HIS内部日志", "DDJK_")));

    exec("update BM_TYZD00 set MC0000='N' where BH0000='Log_Open'");
    exec("COMMIT");
    std::filesystem::remove_all(host_.path() / "多点结算交互日志");
    // With Log_Open set to N everywhere, the settlement still answers its flow message but writes
    // no log.
    settlement(db_, "<JKLXBH>20014</JKLXBH><JKLX00>DD</JKLX00><MZZYBZ>0</MZZYBZ>");
    EXPECT_THAT(msg_.utf8(), HasSubstr("多点结算业务"));
    EXPECT_THAT(all_log_lines("多点结算交互日志"), IsEmpty());
}

}  // namespace
}  // namespace medtide
