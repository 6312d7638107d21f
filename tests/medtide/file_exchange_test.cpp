// A maternity settlement and the daily list exchanged with the insurance
// front end through request.txt and reply.txt: what the front end finds in
// the request, how long the nurse waits, what lands in the message store,
// the logs and archive copies, and every way the exchange fails.
#include <gmock/gmock.h>

#include "file_exchange_fixture.h"
#include "medtide/adapters/file_exchange/reply_checks.h"

namespace medtide::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Each test here exchanges the maternity settlement of order ZY0001. The fixture seeds its
// message-store items, a fee column layout and fee lines for two orders.
class MaternityExchange : public FileExchangeDay {
  protected:
    void SetUp() override {
        FileExchangeDay::SetUp();
        // Kind 1 and kind 3 items go out in the request; kind 2 items are slots for returned
        // values, filled from the reply.
        item("ZY0001", "zysyjs", "1", 1, "zyh000", "住院号", "Z001");
        // Stored with surrounding spaces; the request carries the value trimmed.
        item("ZY0001", "zysyjs", "1", 2, "xm0000", "姓名", " 王芳 ");
        item("ZY0001", "zysyjs", "3", 3, "jsje00", "结算金额", "1200.5");
        item("ZY0001", "zysyjs", "2", 4, "jsid00", "结算单号");
        item("ZY0001", "zysyjs", "2", 5, "tczf00", "统筹支付");
        item("ZY0001", "zysyjs", "2", 6, "reply", "交易标志");
        item("ZY0001", "zysyjs", "2", 7, "bz0000", "备注");
        // Items of a bracketed node go out under that node's header as name=value, not code=value.
        item("ZY0001", "[yb0000]", "1", 1, "yblb00", "医保类别", "职工");
        item("ZY0001", "[yb0000]", "3", 2, "cbd000", "参保地", "福州");
        // Only an item sent and returned: the uninsured section is left out.
        item("ZY0001", "[fyb000]", "3", 1, "zfje00", "自费金额", "30");
        // An item of another order, which ZY0001's exchange must leave untouched.
        item("ZY0002", "zysyjs", "2", 1, "jsid00", "结算单号");
        // A returned value already stored, used to show that an empty answer does not overwrite
        // it.
        exec("update ZY_YBFSZX set JKFHZ0='旧值' where JKFSBM='bz0000'");
        // Columns with SYYBFS 1 go out in PXXH00 order; FYRQ00, with SYYBFS 0, does not. DW0000's
        // default fills A01's NULL unit, so "次" appears. XMMC00's ZDLXCD of 4 goes with the name
        // arriving as "催产", its first four GBK bytes.
        exec(
            "insert into ZY_XMFSDY (ZDBH00, KZMRZ0, ZDLXCD, PXXH00, SYYBFS) values "
            "('XMBM00', '', 0, 1, 1), ('XMMC00', '', 4, 2, 1), ('DW0000', '次', NULL, 3, 1), "
            "('SL0000', '0', NULL, 4, 1), ('CZRQ00', '', NULL, 5, 1), ('FYRQ00', '', NULL, 6, 0)");
        // Inserted out of MXID00 order, yet the request lists A01 before B02. ZY0002's line never
        // appears.
        exec(
            "insert into ZY_YBFSMX (DDLSH0, MXID00, XMBM00, XMMC00, DW0000, SL0000, FYRQ00) values "
            "('ZY0001', 2, 'B02', '催产素注射液', '支', 2, '20240304'), "
            "('ZY0001', 1, 'A01', '顺产', NULL, 1, '20240303'), "
            "('ZY0002', 1, 'C03', '其他', '次', 1, '20240303')");
    }

    // The reply answers JSID00 in upper case, which still fills the jsid00 slot. bz0000 is
    // answered empty. "unknown" has no slot at all.
    static FakeFrontEnd::Lines settled_reply(const std::string& flag = "TRUE") {
        return FakeFrontEnd::new_style("zysyjs", flag,
                                       {{"success", "TRUE"},
                                        {"JSID00", "J0001"},
                                        {"tczf00", "800.5"},
                                        {"bz0000", ""},
                                        {"unknown", "x"}});
    }

    // The scripted operator acts when the waiting splash form appears. Answers and clicks are
    // scheduled in milliseconds from that moment.
    ui::ScriptedOperator::Scene& waiting() { return scenario_.op().when_shown("TfrmYBJK_Splash"); }
};

TEST_F(MaternityExchange, TheFrontEndAnswersAndTheReturnedValuesLandInTheStore) {
    front_.answer_at(waiting(), 250, settled_reply());
    std::int64_t waited = 0;
    // The message buffer is printed on failure, so a failed exchange shows its reason.
    ASSERT_EQ(exchange(&waited), 1) << result_.text();

    ASSERT_EQ(front_.requests().size(), 1u);
    EXPECT_THAT(front_.requests()[0],
                ElementsAre("zysyjs", "request=true", "zyh000=Z001", "xm0000=王芳", "jsje00=1200.5",
                            "[yb0000]", "医保类别=职工", "参保地=福州", "[syzysfmx]",
                            // Fee lines in their order, columns as the layout says.
                            "A01", "顺产", "次", "1", "B02", "催产", "支", "2"));
    EXPECT_EQ(returned("jsid00"), "J0001");
    EXPECT_EQ(returned("tczf00"), "800.5");
    EXPECT_EQ(returned("reply"), "TRUE");
    EXPECT_EQ(returned("bz0000"), "旧值");  // an empty answer is not written
    // Only ZY0001's slots were filled.
    EXPECT_EQ(returned("jsid00", "ZY0002"), "");
    EXPECT_EQ(TYbjk.reply_success, "TRUE");
    // Written at 250 ms, unchanged at the polls of 300 and 400 ms.
    EXPECT_EQ(waited, 400);
    // Every scripted step was used, so the splash was shown exactly as the script expected.
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(MaternityExchange, HowTheExchangeEnds) {
    const struct Case {
        const char* what;
        std::optional<FakeFrontEnd::Lines> reply;
        int result;
        std::string message;
        std::string stored_id;
        std::string stored_flag;
        std::int64_t answer_at = 250;
    } cases[] = {
        {"flag in lower case", settled_reply("true"), 1, "", "J0001", "true"},
        // No time limit: a front end that takes its time is waited for.
        {"answered after ten minutes", settled_reply(), 1, "", "J0001", "TRUE", 600000},
        {"reply to another interface",
         FakeFrontEnd::new_style("zysydj", "TRUE", {{"jsid00", "J0001"}}), 0,
         "医保接口请求和返回文件类型不一致!", "", "FALSE"},
        // A failed reply never completes the wait: only the nurse ends it.
        {"flag FALSE", settled_reply("FALSE"), 0, "生育结算 医保接口交互失败!", "", ""},
        {"no reply at all", std::nullopt, 0, "生育结算 医保接口交互失败!", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears every returned value except bz0000's between cases, so a value stored by an
        // earlier case cannot pass for this one's.
        exec("update ZY_YBFSZX set JKFHZ0=NULL where JKFSBM<>'bz0000'");
        auto& scene = waiting();
        if (c.reply) front_.answer_at(scene, c.answer_at, *c.reply);
        // Failing cases that store no flag never end the wait themselves, so the nurse closes the
        // splash after 30 s. A reply to another interface ends the wait on its own and stores
        // FALSE.
        if (c.result == 0 && c.stored_flag.empty()) scene.after(30000).click("bt_Close");
        EXPECT_EQ(exchange(), c.result);
        EXPECT_EQ(result_.text(), c.message);
        EXPECT_EQ(returned("jsid00"), c.stored_id);
        EXPECT_EQ(returned("reply"), c.stored_flag);
        EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
        // Empties the message so the next case reads only its own.
        result_.clear();
    }
}

TEST_F(MaternityExchange, AReplyStillBeingWrittenIsReadOnlyOnceComplete) {
    // The flag line comes first; the returned items follow 70 ms later.
    front_.answer_in_two_parts(waiting(), 250, 320, settled_reply(), 2);
    std::int64_t waited = 0;
    ASSERT_EQ(exchange(&waited), 1) << result_.text();
    EXPECT_EQ(returned("jsid00"), "J0001");
    EXPECT_EQ(returned("tczf00"), "800.5");
    // The last write is at 320 ms and the reply is unchanged at the polls of 400 and 500 ms. The
    // wait ends at 500, one poll later than a reply written whole at 250.
    EXPECT_EQ(waited, 500);
}

TEST_F(MaternityExchange, AReplyAlreadyThereIsTakenAtTheFirstTick) {
    Get_YBJK_Dir();
    // The reply is in the folder before the call starts, so the first poll, 100 ms in, takes it.
    front_.reply(settled_reply());
    const std::int64_t start = scenario_.clock().now_ms();
    ASSERT_EQ(file_exchange::Exe_YBJK_FileTrans(q1_, q2_, "ZY0001", result_.out()), 1);
    EXPECT_EQ(scenario_.clock().now_ms() - start, 100);
    EXPECT_EQ(returned("jsid00"), "J0001");
}

TEST_F(MaternityExchange, StaleRepliesAreClearedAndTheRuralFolderIsTheFallBack) {
    // Left by an earlier call in every folder.
    const fs::path tljk = host_.path() / "tljk";
    fs::create_directories(tljk);
    // A third folder, TLJK, is configured so the clearing can be checked in every section of
    // Login.ini.
    login_ini("[YBJK]\r\nDIR=" + ybjk_.string() + "\r\n[TLJK]\r\nDIR=" + tljk.string() +
              "\r\n[NHJK]\r\nDIR=" + nhjk_.string() + "\r\n");
    for (const fs::path& dir : {ybjk_, nhjk_, tljk}) {
        std::ofstream(dir / "reply.txt", std::ios::binary) << FakeFrontEnd::bytes_of(
            FakeFrontEnd::new_style("zysyjs", "TRUE", {{"jsid00", "旧"}}));
        std::ofstream(dir / "request.txt") << "old";
    }
    // Resolving the folder returns the YBJK folder and removes reply.txt and request.txt from all
    // three configured folders.
    EXPECT_EQ(Get_YBJK_Dir(), ybjk_.string());
    for (const fs::path& dir : {ybjk_, nhjk_, tljk}) {
        EXPECT_FALSE(fs::exists(dir / "reply.txt")) << dir;
        EXPECT_FALSE(fs::exists(dir / "request.txt")) << dir;
    }

    // The rural cooperative's front end answers in its own folder.
    FakeFrontEnd rural(platform::local_folder(nhjk_.string()));
    // At 250 ms the YBJK front end takes the request, but the reply appears only in the NHJK
    // folder. The exchange still succeeds, so NHJK is read when YBJK holds no reply.
    waiting().after(250).run("the rural front end answers", [&](ui::Form&) {
        EXPECT_TRUE(front_.take_request());
        rural.reply(settled_reply());
    });
    ASSERT_EQ(exchange(), 1) << result_.text();
    EXPECT_EQ(returned("jsid00"), "J0001");
}

TEST_F(MaternityExchange, AllRegisteredSlotsUpToTheLimitAreFilled) {
    // Empties the store so the 230 items below are the only slots of the order.
    exec("delete from ZY_YBFSZX");
    FakeFrontEnd::Items answers;
    for (int n = 1; n <= 230; ++n) {
        const std::string code = "r" + std::to_string(1000 + n);
        item("ZY0001", "zysyjs", "2", n, code, "返回" + std::to_string(n));
        answers.emplace_back(code, "v" + std::to_string(n));
    }
    front_.answer_at(waiting(), 250, FakeFrontEnd::new_style("zysyjs", "TRUE", answers));
    ASSERT_EQ(exchange(), 1) << result_.text();
    // Only 200 of the 230 registered slots are filled. r1200 holds its value; r1201 and later stay
    // empty.
    EXPECT_EQ(TYbjk.slot_count, 200);
    EXPECT_EQ(returned("r1001"), "v1");
    EXPECT_EQ(returned("r1150"), "v150");  // beyond the first hundred
    EXPECT_EQ(returned("r1200"), "v200");
    EXPECT_EQ(returned("r1201"), "");
    EXPECT_EQ(returned("r1230"), "");
}

TEST_F(MaternityExchange, LogsAndArchiveCopiesFollowTheLogSwitch) {
    // A name with a slash and dots, to test the archive file names.
    TBrxx.BRXM00 = "王/芳..";
    front_.answer_at(waiting(), 250, settled_reply());
    ASSERT_EQ(exchange(), 1);
    const std::vector<std::string> lines = all_log_lines("医保生育(新)接口日志");
    // Log lines carry the scripted clock. The header is written at 0 ms; the reply is read at 400
    // ms, as in the first test.
    EXPECT_THAT(lines, Contains("09:00:00:000->流水号=[ZY0001] 住院号=[Z001] 病人姓名=[王/芳..] "
                                "接口名称=[生育结算zysyjs]  操作员=[李护士]"));
    EXPECT_THAT(lines, Contains("09:00:00:000->jsje00(结算金额)=1200.5"));
    EXPECT_THAT(lines, Contains("09:00:00:400->-->开始读取医保返回reply文件题头:zysyjs"));
    EXPECT_THAT(lines,
                Contains("09:00:00:400->-->循环读取文件:序号:[2] 编码:[jsid00]名称:[结算单号]"
                         "返回值:[J0001]"));
    // The patient's name cannot lead the copies out of the day's folder.
    const fs::path day = host_.path() / "医保生育(新)接口日志" / "202403" / "20240305";
    // Each "/" and "." of the name becomes "_". The copies must equal the files in the exchange
    // folder byte for byte.
    EXPECT_EQ(read_file(day / "ZY0001_王_芳__(Z001)_生育结算_request.txt"),
              read_file(ybjk_ / "request.txt"));
    EXPECT_EQ(read_file(day / "ZY0001_王_芳__(Z001)_生育结算_reply.txt"),
              read_file(ybjk_ / "reply.txt"));

    fs::remove_all(host_.path() / "医保生育(新)接口日志");
    // With the log switched off, this flow creates no log folder at all, so the archive copies are
    // not written either.
    TXtcs.Log_Open = "N";
    front_.answer_at(waiting(), 250, settled_reply());
    ASSERT_EQ(exchange(), 1);
    EXPECT_FALSE(fs::exists(host_.path() / "医保生育(新)接口日志"));
}

TEST_F(MaternityExchange, ARequestThatCannotBeWrittenFailsAtOnce) {
    // A folder that does not exist: the request cannot be written, the call fails at once, and no
    // dialog is shown.
    login_ini("[YBJK]\r\nDIR=" + (host_.path() / "不存在").string() + "\r\n");
    EXPECT_EQ(exchange(), 0);
    EXPECT_THAT(result_.text(),
                AllOf(HasSubstr("生育结算 医保接口交互失败!"), HasSubstr("无法写入文件")));
    EXPECT_THAT(dialogs_shown(), IsEmpty());

    // An empty Login.ini leaves no exchange folder configured.
    login_ini("");
    result_.clear();
    EXPECT_EQ(exchange(), 0);
    EXPECT_EQ(result_.text(), "生育结算 医保接口交互失败!医保接口交换目录未配置");
}

// ---------------------------------------------------------------- daily list

class DailyListExchange : public FileExchangeDay {
  protected:
    void SetUp() override {
        FileExchangeDay::SetUp();
        TYbjk.log_title = "医保日清单上传";
        // The patient and the order row linking RQ0001 to that stay. The upload reads the
        // insurance number and bed from them.
        exec(
            "insert into ZY_BRXXB0 (ZYID00, ZYH000, BRID00, YBZYH0, RYCWH0) values "
            "(990001, 'Z9001', 100001, 'YB9001', '12床')");
        exec("insert into ZY_YBJK00 (DDLSH0, zyid00) values ('RQ0001', 990001)");
        // Items under the upload node [rqdsc], the reversal node [rqdcx] and an unrelated Body
        // node.
        item("RQ0001", "[rqdsc]", "1", 1, "zyh000", "住院号", "Z9001");
        item("RQ0001", "[rqdsc]", "2", 2, "scid00", "上传号");
        item("RQ0001", "[rqdcx]", "3", 3, "cxid00", "冲销号", "C1");
        item("RQ0001", "Body", "2", 4, "qtbm00", "其他");
        exec(
            "insert into ZY_YBFSMX (DDLSH0, MXID00, MRN000, XM0000, YYKSMC, CZRQ00, XMBH00, "
            "XMMC00, XMDW00, XMSL00, XMDJ00, XMJE00) values "
            "('RQ0001', 1, 'M1', '王芳', '产科', '20240304', 'X01', '顺产', '次', 1, 800, 800)");
    }

    // The number picks the upload. 5001 and 5002 both send [rqdsc]; 5003 sends [rqdcx] with no fee
    // section.
    int upload(double number) {
        Get_YBJK_Dir();
        return file_exchange::Exe_RQD_FileTrans(q1_, q2_, "RQ0001", result_.out(), 7, number);
    }
};

TEST_F(DailyListExchange, OneDaysFeesGoOutAndTheSectionsItemsComeBack) {
    front_.answer_at(
        scenario_.op().when_shown("TfrmYBJK_Splash"), 250,
        FakeFrontEnd::new_style("[rqdsc]", "TRUE", {{"scid00", "S1"}, {"qtbm00", "Q1"}}));
    ASSERT_EQ(upload(5001), 1) << result_.text();
    // Sent items of both [rqdsc] and [rqdcx] go out as code=value before the [rqdmx] fee section.
    EXPECT_THAT(front_.requests().at(0),
                ElementsAre("[rqdsc]", "zyh000=Z9001", "cxid00=C1", "[rqdmx]",
                            // The 21 lines of the fee line, the unit twice.
                            "YB9001", "M1", "1", "王芳", "", "无", "产科", "无", "12床", "20240304",
                            "X01", "顺产", "无", "无", "无", "无", "次", "次", "1", "800", "800"));
    EXPECT_EQ(returned("scid00", "RQ0001"), "S1");
    EXPECT_EQ(returned("qtbm00", "RQ0001"), "");  // not of the section's node
    // The daily list allows 50 returned slots, against the 200 filled for the maternity
    // settlement.
    EXPECT_EQ(TYbjk.slot_limit, 50);
    // Archived whether or not the log is on.
    EXPECT_TRUE(fs::exists(host_.path() / "医保日清单上传" / "202403" / "20240305" /
                           "RQ0001_王芳_日清单上传[单条]_request.txt"));
}

TEST_F(DailyListExchange, AReversalSendsNoFeesAndFailuresReport) {
    const struct Case {
        const char* what;
        double number;
        std::optional<FakeFrontEnd::Lines> reply;
        int result;
        std::string message;
        std::string first_line;
    } cases[] = {
        {"reversal", 5003, FakeFrontEnd::new_style("[rqdcx]", "TRUE", {{"cxid00", "C2"}}), 1, "",
         "[rqdcx]"},
        {"reply to another upload", 5002, FakeFrontEnd::new_style("[rqdcx]", "TRUE", {}), 0,
         "医保接口请求和返回文件类型不一致!", "[rqdsc]"},
        {"given up", 5001, std::nullopt, 0, "", "[rqdsc]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& scene = scenario_.op().when_shown("TfrmYBJK_Splash");
        if (c.reply) {
            front_.answer_at(scene, 250, *c.reply);
        } else {
            // The front end takes the request at 5 s and never answers. The nurse then closes the
            // splash, and the call fails with an empty message.
            scene.after(5000).run("the front end sees the request",
                                  [&](ui::Form&) { EXPECT_TRUE(front_.take_request()); });
            scene.click("bt_Close");
        }
        EXPECT_EQ(upload(c.number), c.result);
        EXPECT_EQ(result_.text(), c.message);
        ASSERT_FALSE(front_.requests().empty());
        // Checks the header line of the latest request, which shows whether the upload or the
        // reversal was sent.
        EXPECT_EQ(front_.requests().back().front(), c.first_line);
        const bool fees_sent =
            std::find(front_.requests().back().begin(), front_.requests().back().end(),
                      "[rqdmx]") != front_.requests().back().end();
        // Only the reversal, number 5003, sends no fee section.
        EXPECT_EQ(fees_sent, c.number != 5003);
        result_.clear();
    }
    // After all cases, cxid00 holds C2 from the reversal. The mismatched reply and the given-up
    // upload stored nothing over it.
    EXPECT_EQ(returned("cxid00", "RQ0001"), "C2");
}

}  // namespace
}  // namespace medtide::testing
