// His_Tessel_JYMXDZ: the day's statement of the prepaid-deposit platforms,
// downloaded, stored line by line and matched against the hospital's
// journal, each kind committed or rolled back on its own.
#include <string>
#include <vector>

#include "reconciliation_fixture.h"

namespace flows {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A regional statement line: date, time, region.card, patient, operator,
// merchant, terminal, hospital serial, platform serial, amount, trade kind.
std::string regional(const std::string& terminal, const std::string& hospital_serial,
                     const std::string& platform_serial, const std::string& amount,
                     const std::string& card = "350100.IC0100001") {
    return "20240305\t093001\t" + card + "\t陈明\t收费员张三\t898350100001\t" + terminal + "\t" +
           hospital_serial + "\t" + platform_serial + "\t" + amount + "\t01";
}

// A 健康通 line: date, time, region, card, operator, terminal, hospital
// serial, platform serial, amount in fen.
std::string jkt(const std::string& card, const std::string& platform_serial,
                const std::string& fen) {
    return "20240305\t091000\t350100\t" + card + "\t收费员张三\tT09\t300011\t" + platform_serial +
           "\t" + fen;
}

// Open_MZ=Y selects the regional platform; JktDay sets M instead.
class RegionalDay : public ReconciliationDay {
  protected:
    void SetUp() override {
        ReconciliationDay::SetUp();
        prepaid("Open_MZ", "Y");
    }
};

TEST_F(RegionalDay, StatementIsStoredMatchedAndCommitted) {
    // Logging is switched off in the dictionary; a reconciliation logs anyway.
    prepaid("Log_Open", "N");
    // The journal side: 300001 and 300002 are on the statement, 300003 is not, and 300004 is an
    // admission account that side "0" leaves out.
    journal("300001", "CZ", "TS", "01", 50, "PT0001");
    journal("300002", "CZ", "TS", "01", 30, "PT0002");
    journal("300003", "CZ", "TS", "01", 20, "PT0003");  // the platform does not list it
    journal("300004", "CZ", "TS", "02", 99, "PT0004");  // an admission's: not this side's
    // Four lines with an empty one; the total "3" counts only the non-empty lines.
    regional_reply(statement_reply({regional("T01", "300001", "PT0001", "50.00"),
                                    regional("", "300002", "PT0002", "35"), "",
                                    regional("T01", "", "PT0009", "20", "350100")},
                                   "3"));

    // Kind "02" on side "0", class "0", so no dialog is shown on success.
    const auto out = reconcile("02");
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(output(out, "FReCode"), "00");
    // 1 is the first reconciliation serial taken from the sequence.
    EXPECT_EQ(output(out, "FDDLSH0"), "1");
    // 300001 matches, 300002 is 35 against 30, PT0009 is on the platform only and 300003 in the
    // hospital only; 300004 is not counted.
    EXPECT_EQ(output(out, "FERRMSG"),
              "对账完成:平台明细3笔,相符1笔,金额不符1笔,平台有医院无1笔,医院有平台无1笔");
    // termId follows the side (T-MZ-01 for "0") and billType equals the kind; operatorName is not
    // the PCZYXM0 passed in.
    EXPECT_EQ(regional_request(),
              R"({"reqUrl":"https://dz.example/bill","method":"upp.check.download.bill",)"
              R"("version":"F.Z.0.1","token":"TK-SECRET","desKey":"DES-SECRET","appId":"H0001",)"
              R"("appKey":"KEY-SECRET","termId":"T-MZ-01","operatorId":"1001",)"
              R"("operatorName":"QRO","billDate":"20240305","billType":"02"})");

    // Committed: the host's rollback afterwards takes nothing away.
    db::exec(db_, "Rollback");
    const Rows lines = rows(
        "select DZLSH0, DZRQ00, YDWJM0, WJLX00, YHMC00, JFRQ00, JFSJ00, CARDNO, BRXM00, CZYXM0, "
        "SHH000, ZDH000, DDLSH0, PTLSH0, JYJE00, JYZL00, WJNR00, JZLSH0, DQBH00, DZLX00, DZLXMC, "
        "MZZYBZ, XFTJ00, XFZL00, DZZT00, YYLSH0 from SF_SSTMX0 order by ID0000");
    // The empty statement line gives no row.
    ASSERT_EQ(lines.size(), 3u);
    // YDWJM0 is side_date_kind.txt; 50.00 is stored as 50; WJNR00 keeps the raw line with its tabs
    // turned into "|".
    EXPECT_EQ(lines[0], (std::vector<std::string>{
                            "1", "20240305", "0_20240305_02.txt", "28", "平台支付", "20240305",
                            "093001", "IC0100001", "陈明", "收费员张三", "898350100001", "T01",
                            "300001", "PT0001", "50", "01",
                            "20240305|093001|350100.IC0100001|陈明|收费员张三|898350100001|T01|"
                            "300001|PT0001|50.00|01",
                            "1", "350100", "02", "余额下载", "0", "平台数据", "350100.IC0100001",
                            "1", "300001"}));
    // An empty terminal is stored as 无.
    EXPECT_EQ(lines[1][11], "无");  // no terminal
    // DZZT00 1 is a match, 2 an amount mismatch and 3 platform-only; these codes differ from
    // CLJGDM's below.
    EXPECT_EQ(lines[1][24], "2");   // 35 on the statement, 30 booked
    // A field 3 without a card number: all of it is the region.
    EXPECT_EQ(lines[2][7], "");
    EXPECT_EQ(lines[2][18], "350100");
    EXPECT_EQ(lines[2][24], "3");

    // The summary row, CLJGDM 0, counts the 3 statement lines and fills unknown fields with 无.
    EXPECT_EQ(rows("select DZRQ00, DZLX00, DZLXMC, DZLB00, DZLBMC, JYLSH0, CARDNO, CZJE00, "
                   "JYLX00, ZDBH00, DZJYZS, DZMC00, MZZYBZ from SF_SSTDZ0 where CLJGDM='0'"),
              (Rows{{"20240305", "02", "余额下载", "0", "自动对账", "无", "无", "0", "28", "无",
                     "3", "区域预交金", "0"}}));
    // CZJE00 is the platform amount minus the hospital's: 35-30=5, 20-0=20, 0-20=-20; a
    // hospital-only row takes the journal's platform serial as JYLSH0.
    EXPECT_EQ(rows("select CLJGDM, CLJGMC, JYLSH0, CZJE00, PTJE00, YYJE00, YYLSH0 from SF_SSTDZ0 "
                   "where CLJGDM<>'0' order by CLJGDM"),
              (Rows{{"1", "平台有医院无", "PT0009", "20", "20", "", ""},
                    {"2", "医院有平台无", "PT0003", "-20", "", "20", "300003"},
                    {"3", "金额不符", "PT0002", "5", "35", "30", "300002"}}));

    // The statement stays beside the host as the day's record.
    EXPECT_EQ(host_file(kRegionalFolder + "/0_20240305_02.txt"),
              regional("T01", "300001", "PT0001", "50.00") + "\n" +
                  regional("", "300002", "PT0002", "35") + "\n\n" +
                  regional("T01", "", "PT0009", "20", "350100") + "\n");
    const std::string log = regional_log();
    // Secrets appear as ****** while appId is logged as it is.
    for (const char* line : {
             "◆前台请求参数: XTDM00:9.0 MZZYBZ:0 DZLX00:02 DZLB00:0 DZKSRQ:20240305 "
             "DZJSRQ:20240305",
             "◆方法:Exe_Tessel_JYMXDZ获取SF_SSTDZ0_DZLSH0序列号",
             "▼------------------------------------------------------区域预交金对账begin-----",
             "保存调用接口入参",
             R"("token":"******","desKey":"******","appId":"H0001","appKey":"******")",
             "执行PreAmtTrans后,DLL返回状态=0",
             "▲------------------------------------------------------区域预交金对账end------",
             "◆执行过程SP_SF_TESSEL_DZ结果:ZXZT00(1:成功 0:失败)=1",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    for (const char* secret : {"TK-SECRET", "DES-SECRET", "KEY-SECRET"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    // Only a single kind: the routine's choice is not logged.
    EXPECT_EQ(log.find("◆接口返回ReCode"), std::string::npos);
    EXPECT_TRUE(messages().empty());
}

// Kind "00" runs 01 then 02, each with its own serial, transaction and file; FDDLSH0 is the last
// one's.
TEST_F(RegionalDay, BothKindsEachGetTheirOwnRunAndOnlyTheLastSerialIsReturned) {
    journal("300001", "CZ", "TS", "02", 50, "PT0001");
    // A TK is booked negative; the statement lists 10.00, stored as -10 and matched (DZZT00 1).
    journal("300101", "TK", "TS", "02", -10, "PT0101");
    // Replies are used in order: the first for 01, the second for 02.
    regional_reply(statement_reply({regional("T01", "300101", "PT0101", "10.00")}, "1"));
    regional_reply(statement_reply({regional("T01", "300001", "PT0001", "50")}, "1"));

    const auto out = reconcile("00", "1");
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(output(out, "FReCode"), "00");
    EXPECT_EQ(output(out, "FDDLSH0"), "2");
    // Side "1" asks with the inpatient terminal.
    EXPECT_NE(regional_request(0).find(R"("termId":"T-ZY-01")"), std::string::npos);
    EXPECT_NE(regional_request(0).find(R"("billType":"01")"), std::string::npos);
    EXPECT_NE(regional_request(1).find(R"("billType":"02")"), std::string::npos);
    EXPECT_EQ(rows("select DZLSH0, DZLX00, DZLXMC, MZZYBZ from SF_SSTDZ0 order by DZLSH0"),
              (Rows{{"1", "01", "余额回传", "1"}, {"2", "02", "余额下载", "1"}}));
    // A balance returned to the platform is negative.
    EXPECT_EQ(rows("select DZLSH0, JYJE00, DZZT00, YDWJM0 from SF_SSTMX0 order by ID0000"),
              (Rows{{"1", "-10", "1", "1_20240305_01.txt"}, {"2", "50", "1", "1_20240305_02.txt"}}));
    const std::string log = regional_log();
    // The ini's LogFlag picks the routine, and kind "00" logs each run's ReCode.
    for (const char* line : {"◆获取榕医通对账类型 FZ_PreAmtClient.ini-->[SETTING]-->LogFlag",
                             "◆参数=Y调用Exe_Tessel_JYMXDZ", "◆接口返回ReCode:00"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// A day counts as reconciled only when both kinds are: the failed kind is
// reported even though the one after it reconciled (and was kept).
TEST_F(RegionalDay, AFailedKindIsReportedEvenWhenTheNextOneReconciles) {
    journal("300001", "CZ", "TS", "01", 50, "PT0001");
    // The 01 statement has a non-numeric amount on its second line; neither reply gives a total.
    regional_reply(statement_reply({regional("T01", "300101", "PT0101", "10"),
                                    regional("T01", "300102", "PT0102", "abc")}));
    regional_reply(statement_reply({regional("T01", "300001", "PT0001", "50")}));

    close_next_message();
    // Class "1" shows failures in a dialog.
    const auto out = reconcile("00", "0", "1");
    // Result 0 and FReCode 99 although kind 02 succeeded; FDDLSH0 is still the later run's 2.
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(output(out, "FReCode"), "99");
    EXPECT_EQ(output(out, "FERRMSG"), "对账明细第2行:金额[abc]不是数字");
    EXPECT_EQ(output(out, "FDDLSH0"), "2");
    // Run 1's first line was valid, yet none of run 1 is kept while run 2's line is.
    EXPECT_EQ(count("SF_SSTMX0 where DZLSH0='1'"), 0);
    EXPECT_EQ(count("SF_SSTDZ0 where DZLSH0='1'"), 0);
    EXPECT_EQ(count("SF_SSTMX0 where DZLSH0='2'"), 1);
    // The caption names the kind that failed.
    EXPECT_EQ(messages(), (std::vector<std::pair<std::string, std::string>>{
                              {"余额回传对账失败!", "错误原因:对账明细第2行:金额[abc]不是数字"}}));
}

// Whatever stops a run, nothing of it is kept, the desk learns why, and a
// manual reconciliation shows it to the operator.
TEST_F(RegionalDay, AFailedRunKeepsNothingAndSaysWhy) {
    db::exec(db_,
             "CREATE TRIGGER refuse_line BEFORE INSERT ON SF_SSTMX0 WHEN NEW.PTLSH0='BOOM' "
             "BEGIN SELECT RAISE(ABORT, '明细写入被拒绝'); END");
    // Committed so the trigger survives each run's rollback.
    db::exec(db_, "COMMIT");
    const std::vector<std::string> two = {regional("T01", "1", "PT0001", "50"),
                                          regional("T01", "2", "PT0002", "30")};
    struct Case {
        std::string reply;
        std::string date;
        std::string message;
    };
    // Platform error, too few fields (4 < 11), fewer lines than fileTotal, a refused insert,
    // truncated JSON and an unparsable date.
    const std::vector<Case> cases = {
        {statement_reply({}, "", "01", "无对账数据"), "20240305", "无对账数据"},
        {statement_reply({"20240305\t093001\t350100.IC01\t陈明"}), "20240305",
         "对账明细第1行:字段数4少于11"},
        {statement_reply(two, "3"), "20240305", "对账明细文件有2笔,平台返回总笔数3笔,文件不完整"},
        {statement_reply({two[0], regional("T01", "3", "BOOM", "1")}), "20240305",
         "对账明细第2行:明细写入被拒绝"},
        {R"({"errorcode":"00","reserve1":"20240305)", "20240305", "JSON解析出错:字符串未结束"},
        {statement_reply(two), "2024-3-5", "对账日期[2024-3-5]无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // messages() then sees only this case's dialog.
        scenario().transcript().clear();
        regional_reply(c.reply);
        close_next_message();
        const auto out = reconcile("02", "0", "1", c.date);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(output(out, "FReCode"), "99");
        EXPECT_EQ(output(out, "FERRMSG").rfind(c.message, 0), 0u) << output(out, "FERRMSG");
        EXPECT_EQ(count("SF_SSTMX0"), 0);
        EXPECT_EQ(count("SF_SSTDZ0"), 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].first, "对账失败!");
        EXPECT_EQ(messages()[0].second, "错误原因:" + output(out, "FERRMSG"));
    }
    // The log keeps the failure with its line number.
    EXPECT_NE(regional_log().find("对账失败:对账明细第2行:明细写入被拒绝"), std::string::npos);
}

// A missing file and a non-library file each fail with result 0 and a dialog; a library without
// PreAmtTrans gives -1.
TEST_F(RegionalDay, ClientThatCannotBeUsed) {
    // Missing, then a file that is no library: the operator is told either way.
    close_next_message();
    // Two dialogs are expected, one for each reconcile call below.
    close_next_message();
    const auto missing = reconcile("02");
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(output(missing, "FERRMSG"), "未找到libFZ_PreAmtClient.so请拷贝该文件到应用程序目录下！");
    std::ofstream(host_ / kPreAmtFile) << "not a library";
    const auto broken = reconcile("02");
    EXPECT_EQ(output(broken, "FERRMSG"), "不能加载libFZ_PreAmtClient.so,请确认DLL是否正确!");
    EXPECT_EQ(messages(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"区域预交金对账失败!", "未找到libFZ_PreAmtClient.so请拷贝该文件到应用程序目录下！"},
                  {"区域预交金对账失败!", "不能加载libFZ_PreAmtClient.so,请确认DLL是否正确!"}}));
    // Removed so preamt() can install the fake without the entry point.
    fs::remove(host_ / kPreAmtFile);
    // A client without PreAmtTrans: the call cannot be made at all.
    preamt("libFZ_PreAmtClient_noentry.so");
    EXPECT_EQ(reconcile("02").result, -1);
    EXPECT_EQ(count("SF_SSTDZ0"), 0);
}

// LogFlag=1 in the ini selects the routine logged as Exe_Tessel_JYMXDZ_1; there the client writes
// the statement file and the reply names it.
TEST_F(RegionalDay, ClientWritesTheStatementFileItself) {
    std::ofstream(host_ / "FZ_PreAmtClient.ini") << "[SETTING]\r\nLogFlag=1\r\n";
    const fs::path folder = host_ / kRegionalFolder;
    fs::create_directories(folder);
    const std::vector<std::string> two = {regional("T01", "1", "PT0001", "50"),
                                          regional("T01", "2", "PT0002", "30")};
    struct Case {
        std::string reply;
        std::string file;  // the file the client writes, in the statement folder
        int result;
        std::string message;
    };
    // A named file; an empty fileName falling back to DEBIT_deptId_start_end_kind.txt with a
    // numeric fileTotal; a platform error; non-JSON (9999); a name outside the folder; and a named
    // file that was never written.
    const std::vector<Case> cases = {
        {R"({"errorcode":"00","message":"成功","fileName":"B001.txt","fileTotal":"2"})", "B001.txt",
         1, "对账完成:平台明细2笔"},
        {R"({"errorcode":"00","message":"成功","fileName":"","fileTotal":2})",
         "DEBIT_H0001_20240305_20240305_02.txt", 1, "对账完成:平台明细2笔"},
        {R"({"errorcode":"1001","message":"签名错误"})", "", 0,
         "错误码(errorcode):1001 错误信息(message):签名错误"},
        {"<html>502</html>", "", 0, "错误码(errorcode):9999 错误信息(message):解析返回JSON数据异常"},
        {R"({"errorcode":"00","fileName":"../../passwd"})", "", 0,
         "平台返回的文件名[../../passwd]不是对账目录中的文件"},
        {R"({"errorcode":"00","fileName":"B404.txt"})", "", 0, "对账明细文件["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A file is queued only for the cases where the client writes one.
        if (!c.file.empty()) regional_file(folder / c.file, two);
        regional_reply(c.reply);
        const auto out = reconcile("02");
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(output(out, "FERRMSG").rfind(c.message, 0), 0u) << output(out, "FERRMSG");
        if (c.result == 1) {
            // YDWJM0 holds the file name that was read.
            EXPECT_EQ(scalar("select YDWJM0 from SF_SSTMX0 where DZLSH0='" +
                             output(out, "FDDLSH0") + "'"),
                      c.file);
        }
    }
    const std::string log = regional_log();
    for (const std::string& line :
         {std::string("◆方法:Exe_Tessel_JYMXDZ_1获取SF_SSTDZ0_DZLSH0序列号"),
          std::string(" 返回结果 errorcode:[00] message:[成功] fileName:[B001.txt] fileTotal:[2]"),
          "文件路径：" + (folder / "B001.txt").string(), std::string("开始读取文件")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// The platform names a file anywhere, Windows-style with its backslashes
// doubled; the reply's own lines are not the statement then.
TEST_F(RegionalDay, StatementFromAFileThePlatformNames) {
    // With LYTDZMXPTSJHQFS=1 the statement is read from the file the reply names, not from
    // reserve1.
    prepaid("LYTDZMXPTSJHQFS", "1");
    fs::create_directories(host_ / "platform");
    regional_file(host_ / "platform" / "bill.txt", {regional("T01", "1", "PT0001", "50")});
    nlohmann::json reply = nlohmann::json::parse(
        statement_reply({regional("T01", "9", "PT0009", "9")}, "1"));
    // In the JSON text the doubled backslashes separate the folder from bill.txt, and they still
    // resolve to host_/platform/bill.txt.
    reply["fileName"] = (host_ / "platform").string() + "\\\\bill.txt";
    regional_reply(reply.dump());

    const auto out = reconcile("02");
    EXPECT_EQ(out.result, 1) << output(out, "FERRMSG");
    // Only the file's line is stored, under the usual side_date_kind name, not the reply's PT0009.
    EXPECT_EQ(rows("select PTLSH0, YDWJM0 from SF_SSTMX0"),
              (Rows{{"PT0001", "0_20240305_02.txt"}}));
    EXPECT_NE(host_file(kRegionalFolder + "/0_20240305_02.txt").find("PT0001"), std::string::npos);
}

// Without Open_MZ or Open_ZY set to Y or M the result is -1; an unknown kind gives 0; neither
// calls the client.
TEST_F(ReconciliationDay, NothingToDoWithoutAPlatformOrForAnUnknownKind) {
    preamt().otherwise("PreAmtTrans", statement_reply({}));
    const auto off = reconcile("02");
    EXPECT_EQ(off.result, -1);
    EXPECT_EQ(output(off, "FReCode"), "99");
    EXPECT_EQ(output(off, "FERRMSG"), "预交金平台未启用(Open_MZ、Open_ZY都不是Y或M),不能对账");
    prepaid("Open_ZY", "Y");
    const auto unknown = reconcile("03");
    EXPECT_EQ(unknown.result, 0);
    EXPECT_EQ(output(unknown, "FERRMSG"), "对账类型[03]无效(00全部 01余额回传 02余额下载)");
    EXPECT_EQ(preamt().calls("PreAmtTrans"), 0);
}

// Open_MZ=M selects the mst client, and DzUrl is replaced by its own address.
class JktDay : public ReconciliationDay {
  protected:
    void SetUp() override {
        ReconciliationDay::SetUp();
        prepaid("Open_MZ", "M");
        prepaid("DzUrl", "https://jkt.example/bill");
    }
};

// Both sides' top-ups are matched, and the inpatient desk still asks with
// the outpatient terminal.
TEST_F(JktDay, StatementInFenIsStoredAndMatched) {
    journal("300011", "CZ", "JK", "02", 123.45, "JK-PT-1");
    journal("300012", "CZ", "JK", "01", 5, "JK-PT-2");
    jkt_reply("2", {jkt("JK0001", "JK-PT-1", "12345"), jkt("JK0002", "JK-PT-2", "500")});

    // Side "1", yet the request below uses the T-MZ-01 terminal.
    const auto out = reconcile("02", "1");
    EXPECT_EQ(out.result, 1) << output(out, "FERRMSG");
    EXPECT_EQ(output(out, "FERRMSG"),
              "对账完成:平台明细2笔,相符2笔,金额不符0笔,平台有医院无0笔,医院有平台无0笔");
    // The address is sent as url|port from DzUrl and DzPort.
    EXPECT_EQ(mst().request("mst_SetServerAddr"), "https://jkt.example/bill|8443");
    // deptId, deptKey, termId, kind and date, joined by "|".
    EXPECT_EQ(mst().request("mst_downloadbilldata"), "H0001|KEY-SECRET|T-MZ-01|02|20240305");
    const Rows lines = rows(
        "select YDWJM0, WJLX00, YHMC00, CARDNO, DQBH00, ZDH000, PTLSH0, JYJE00, JYZL00, "
        "WJNR00, BRXM00 is null, MZZYBZ is null, XFTJ00 is null, DZZT00 from SF_SSTMX0 "
        "order by ID0000");
    ASSERT_EQ(lines.size(), 2u);
    // WJLX00 26; BRXM00, MZZYBZ and XFTJ00 are left null and JYZL00 empty.
    EXPECT_EQ(lines[0], (std::vector<std::string>{"20240305_02.txt", "26", "健康通支付", "JK0001",
                                                  "350100", "T09", "JK-PT-1", "123.45", "",
                                                  jkt("JK0001", "JK-PT-1", "12345"), "1", "1",
                                                  "1", "1"}));
    EXPECT_EQ(rows("select JYLX00, DZJYZS, DZMC00, MZZYBZ is null from SF_SSTDZ0"),
              (Rows{{"26", "2", "健康通支付", "1"}}));
    EXPECT_NE(host_file(kJktFolder + "/20240305_02.txt").find("JK-PT-2"), std::string::npos);
    const std::string log = log_file(kJktFolder, "Pay20240305.log");
    EXPECT_NE(log.find("执行mst_downloadbilldata后,DLL返回状态=0"), std::string::npos);
    EXPECT_NE(log.find(R"("token":"******")"), std::string::npos);
    EXPECT_EQ(log.find("KEY-SECRET"), std::string::npos);

    // A balance returned to the platform: the same fen, negative.
    jkt_reply("1", {jkt("JK0001", "JK-PT-3", "12345")});
    // Kind 01 stores the same 12345 fen as -123.45.
    EXPECT_EQ(reconcile("01").result, 1);
    EXPECT_EQ(scalar("select JYJE00 from SF_SSTMX0 where PTLSH0='JK-PT-3'"), "-123.45");
}

// Each case breaks the mst client in one way: FReCode 99, nothing stored, and a dialog only for
// address failures.
TEST_F(JktDay, ClientFailures) {
    struct Case {
        std::string built;
        int set_address;        // mst_SetServerAddr's answer
        std::string outputs;    // total, lines, error (empty: no download)
        int status;
        std::string message;
        std::string caption;    // the operator's box, if one
    };
    // The fake is given "!fill" as the statement text; the expected message is the size-limit one.
    const std::string fill = "!fill";
    const std::vector<Case> cases = {
        {kMstFile, 1, "", 0, "在libMstClient.so动态库中,未找到mst_SetServerAddr函数！",
         "健康通对账服务地址与端口设置失败!"},
        {"libMstClient_noaddress.so", 0, "", 0,
         "在libMstClient.so动态库中,未找到mst_SetServerAddr函数！",
         "健康通对账服务地址与端口设置失败!"},
        {kMstFile, 0, "error", 7, "签名错误", ""},
        {kMstFile, 0, "fill", 0, "对账明细超出4194304字节,文件不完整", ""},
        {kMstFile, 0, "total", 0, "健康通返回的总笔数[两笔]无效", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Reset so each case installs its own build with its own mst_SetServerAddr answer.
        mst_.reset();
        scenario().transcript().clear();
        // A non-zero answer from mst_SetServerAddr gives the same message as a build without the
        // function.
        mst(c.built).otherwise("mst_SetServerAddr", "", c.set_address);
        if (c.outputs == "error") jkt_reply("0", {}, "签名错误", c.status);
        if (c.outputs == "fill") {
            mst().reply("mst_downloadbilldata", "1\x1e" "f\x1e" + fill + "\x1e\x1e");
        }
        // The total must be a number; 两笔 is refused.
        if (c.outputs == "total") jkt_reply("两笔", {jkt("C", "P", "1")});
        if (!c.caption.empty()) close_next_message();
        const auto out = reconcile("02");
        EXPECT_EQ(output(out, "FReCode"), "99");
        EXPECT_EQ(output(out, "FERRMSG"), c.message);
        EXPECT_EQ(count("SF_SSTDZ0"), 0);
        const auto shown = messages();
        if (c.caption.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], std::make_pair(c.caption, c.message));
        }
    }
}

}  // namespace
}  // namespace flows
