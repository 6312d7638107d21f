// The cashier resends self-pay outpatient settlements to the insurer: the
// list of the day's settlements, the categories and sub-centres, the fee
// list each settlement sends through request.txt, and what stays in the
// database when the front end accepts, refuses or is given up on.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "file_exchange_fixture.h"
#include "medtide/adapters/file_exchange/outpatient_fee_exchange.h"

namespace medtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The fixture seeds categories and sub-centres, category mappings, registrations, settlements, fee
// lines and the column layout for each category. It commits them so a stopped send can roll back
// only its own work.
class OutpatientResend : public FileExchangeDay {
  protected:
    void SetUp() override {
        FileExchangeDay::SetUp();
        exec(
            "insert into IC_YBBRLB (YBLB00, YBMC00, YBZXLB, FBBH00) values "
            "('01', '省医保', '01', '3'), ('0102', '省医保鼓楼分中心', '01', '3'), "
            "('0101', '省医保台江分中心', '01', '3'), ('02', '市医疗保险', '02', '3'), "
            "('0201', '市医保仓山分中心', '02', '3'), ('09', '自费', '09', '1')");
        exec(
            "insert into BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB) values ('省医保', '01', '11'), "
            "('市医疗保险', '02', '21')");
        exec(
            "insert into SF_BRXXB0 (GHID00, BRID00, GHH000) values (97001, 100001, 'MZ97001'), "
            "(97002, 100002, 'MZ97002')");
        // Self-pay settlements of the 4th and 5th; an insured one, a
        // reversed one and one sent already.
        exec(
            "insert into SF_JZB000 (JZDH00, BRID00, JZY000, JZRQ00, GHID00, FBBH00, CXJZDH, "
            "SFBCFS) values "
            "(990002, 100002, 1001, '2024-03-04 15:00:00', 97002, 1, 0, NULL), "
            "(990001, 100001, 1001, '2024-03-05 09:30:00', 97001, 1, 0, 0), "
            "(990003, 100001, 1001, '2024-03-05 10:00:00', 97001, 3, 0, 0), "
            "(990004, 100001, 1001, '2024-03-05 10:30:00', 97001, 1, 990009, 0), "
            "(990005, 100002, 1001, '2024-03-05 11:00:00', 97002, 1, 0, 1), "
            "(990006, 100001, 1001, '2024-03-06 08:00:00', 97001, 1, 0, 0)");
        // The lines of 990001 are inserted with MXXH00 2 before 1. The requests list F001 first,
        // so the lines are sent in MXXH00 order.
        exec(
            "insert into SF_MZFYMX (JZDH00, MXXH00, XMBH00, XMMC00, XMDW00, XMSL00, XMDJ00, "
            "XMJE00) values "
            "(990001, 2, 'Y002', '阿莫西林胶囊', '盒', 2, 12.5, 25), "
            "(990001, 1, 'F001', '门诊诊查费', NULL, 1, 10, 10), "
            "(990002, 1, 'F002', '血常规', '次', 1, 20, 20)");
        // The provincial request carries code, name, unit (default 次) and a
        // column the fee list lacks (default 无); the city request the
        // code and the amount.
        exec(
            "insert into SF_XMFSDY (ZDBH00, KZMRZ0, PXXH00, YBFS00, SYBFS0, XNHFS0, TLYB00, "
            "MRFS00) values "
            "('XMBH00', '', 1, '1', '1', '0', '0', '1'), ('XMMC00', '', 2, '1', '0', '0', '0', '0'), "
            "('XMDW00', '次', 3, '1', '0', '0', '0', '0'), ('GGXH00', '无', 4, '1', '0', '0', '0', "
            "'0'), ('XMJE00', '0', 5, '0', '1', '0', '0', '0')");
        // The day's data are the hospital's, committed before the cashier
        // starts: a stopped send rolls back its own work only.
        exec("COMMIT");
    }

    // The front end's answer in the legacy layout: a yjjzsf section with request and success TRUE
    // and no error.
    static FakeFrontEnd::Lines accepted() {
        return FakeFrontEnd::legacy("yjjzsf", "TRUE", "TRUE", "");
    }

    // The scene runs when the resend form opens; waiting() is the splash shown while the front end
    // is awaited.
    ui::ScriptedOperator::Scene& resend_form() {
        return scenario_.op().when_shown("TfrmMZSF_YBZDRQFYFS");
    }
    ui::ScriptedOperator::Scene& waiting() { return scenario_.op().when_shown("TfrmYBJK_Splash"); }

    void show() { file_exchange::show_outpatient_resend(db_); }

    // What the cashier types over the date the form proposes.
    static std::string replacing(const std::string& date) {
        // Ten backspaces erase the ten-character date in the edit before the new one is typed.
        return std::string(10, '\b') + date;
    }

    static std::vector<std::string> listed(ui::Form& f) {
        // Casts to the concrete form to read the settlement numbers it lists.
        return static_cast<forms::TfrmMZSF_YBZDRQFYFS&>(f).listed();
    }
    std::string sent(const char* settlement) {
        // coalesce turns a NULL SFBCFS into 0, which matters for 990002, seeded with NULL.
        return value_of(std::string("select coalesce(SFBCFS, 0) from SF_JZB000 where JZDH00=") +
                        settlement);
    }
};

TEST_F(OutpatientResend, TheCashierSendsTheDaysSelfPaySettlementsAndTheFrontEndAcceptsThem) {
    std::vector<std::string> shown_before, shown_after, sent_list;
    resend_form()
        .run("the categories and the sub-centres of the first",
             [&](ui::Form& f) {
                 // Both date edits propose the fixture's current day.
                 EXPECT_EQ(f.find<ui::Edit>("dt_Begin").text(), "2024-03-05");
                 EXPECT_EQ(f.find<ui::Edit>("dt_End").text(), "2024-03-05");
                 // Category '09' has no BM_YBBRLB row and is not offered.
                 EXPECT_THAT(f.find<ui::ComboBox>("cb_YBLB").items,
                             ElementsAre("省医保", "市医疗保险"));
                 EXPECT_EQ(f.find<ui::ComboBox>("cb_YBLB").text(), "省医保");
                 // The sub-centres follow YBLB00 order: 01, 0101, 0102, not the order of
                 // insertion.
                 EXPECT_THAT(f.find<ui::ComboBox>("cb_FZX").items,
                             ElementsAre("省医保", "省医保台江分中心", "省医保鼓楼分中心"));
             })
        .type("dt_Begin", replacing("2024-03-04"))
        .click("bt_Query")
        .run("the list", [&](ui::Form& f) { shown_before = listed(f); })
        .click("bt_Send")
        .run("after the send", [&](ui::Form& f) { shown_after = listed(f); })
        .tick("rb_Sent")
        .run("the sent ones", [&](ui::Form& f) { sent_list = listed(f); })
        .close();
    // One accepted answer is queued per settlement, since each send opens its own waiting form.
    front_.answer_at(waiting(), 250, accepted());
    front_.answer_at(waiting(), 250, accepted());
    show();

    // The listed settlements are the self-pay, unreversed, unsent ones in the chosen days. The
    // insured one, the reversed one, the sent one and the later one are left out.
    EXPECT_THAT(shown_before, ElementsAre("990001", "990002"));
    EXPECT_THAT(shown_after, IsEmpty());
    EXPECT_THAT(sent_list, ElementsAre("990001", "990002", "990005"));
    ASSERT_EQ(front_.requests().size(), 2u);
    // cfxms0 is the fee-line count of 990001: 2. The lines carry the provincial columns in PXXH00
    // order, with the defaults filled in.
    EXPECT_THAT(front_.requests()[0],
                ElementsAre("[yjjzsf]", "request=TRUE", "success=", "error=", "cardno=", "id0000=",
                            "bqbm00=", "cfxms0=2", "sfzhao=350102198005120011", "xming0=陈明",
                            "xbie00=0", "csrq00=1980-05-12", "zhzfe0=0", "grzfe0=0", "jjzfe0=0",
                            "yy_djlsh0=990001", "zyqsrq=", "zyjzrq=", "[yjjzsfmx]",
                            // Fee lines in their order: code, name, unit, the missing column.
                            "F001", "门诊诊查费", "次", "无", "Y002", "阿莫西林胶囊", "盒", "无"));
    EXPECT_THAT(front_.requests()[1], ::testing::Contains("xbie00=1"));
    EXPECT_EQ(sent("990001"), "1");
    EXPECT_EQ(sent("990002"), "1");
    // Three fee lines (2 + 1) under two ids, one id per settlement, all tagged with the chosen
    // category.
    EXPECT_EQ(value_of("select count(*) || '/' || count(distinct ID0000) || '/' || max(YBMC00) "
                       "from BM_SFCFMX_TEMP00"),
              "3/2/省医保");
    EXPECT_THAT(message_boxes(), IsEmpty());
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(OutpatientResend, TheListFollowsTheFilters) {
    const struct Case {
        const char* what;
        const char* begin;
        const char* name;
        const char* identity;
        bool sent;
        std::vector<std::string> listed;
    } cases[] = {
        {"today, not sent", "2024-03-05", "", "", false, {"990001"}},
        {"two days", "2024-03-04", "", "", false, {"990001", "990002"}},
        {"sent ones", "2024-03-04", "", "", true, {"990005"}},
        {"name prefix", "2024-03-04", "林", "", false, {"990002"}},
        {"identity number", "2024-03-04", "", "350102198005120011", false, {"990001"}},
        {"a part of the identity number is no match", "2024-03-04", "", "350102", false, {}},
    };
    // Each case opens the form afresh. The name is matched as a prefix and the identity number
    // only as a whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> shown;
        auto& scene = resend_form()
                          .type("dt_Begin", replacing(c.begin))
                          .type("ed_XM0000", c.name)
                          .type("ed_SFZHAO", c.identity);
        if (c.sent) scene.tick("rb_Sent");
        // Enter in the identity edit lists as the query button does.
        scene.key("ed_SFZHAO", '\r')
            .run("the list", [&](ui::Form& f) { shown = listed(f); })
            .close();
        show();
        EXPECT_EQ(shown, c.listed);
    }
}

TEST_F(OutpatientResend, ChoosingTheCityCategorySendsItsSubCentreAndColumns) {
    std::vector<std::string> centres;
    resend_form()
        .choose("cb_YBLB", "市医疗保险")
        .run("its sub-centres",
             [&](ui::Form& f) { centres = f.find<ui::ComboBox>("cb_FZX").items; })
        .click("bt_Query")
        .click("bt_Send")
        .close();
    front_.answer_at(waiting(), 250, accepted());
    show();
    // The city category offers its own centre first and then its sub-centre 0201.
    EXPECT_THAT(centres, ElementsAre("市医疗保险", "市医保仓山分中心"));
    ASSERT_EQ(front_.requests().size(), 1u);
    const auto& request = front_.requests()[0];
    const auto details = std::find(request.begin(), request.end(), "[yjjzsfmx]");
    ASSERT_NE(details, request.end());
    // The city layout sends XMBH00 and XMJE00 only, so each line is its code followed by its
    // amount.
    EXPECT_THAT(std::vector<std::string>(details + 1, request.end()),
                ElementsAre("F001", "10", "Y002", "25"));
    EXPECT_EQ(value_of("select max(YBMC00) from BM_SFCFMX_TEMP00"), "市医疗保险");

    // The test expects these category numbers for these names, and 0 for a name none of them
    // matches.
    EXPECT_EQ(forms::category_number("福建省医保"), "1");
    EXPECT_EQ(forms::category_number("市医保"), "2");
    EXPECT_EQ(forms::category_number("职工医疗保险"), "2");
    EXPECT_EQ(forms::category_number("新农合"), "3");
    EXPECT_EQ(forms::category_number("铁路医保"), "4");
    EXPECT_EQ(forms::category_number("商业保险"), "0");
}

// Every way a send stops: nothing of that settlement stays (no fee list, no
// sent mark), the cashier is told why, and the settlements after it wait in
// the list.
TEST_F(OutpatientResend, AStoppedSendKeepsNothingAndTellsWhy) {
    // Each case arranges one cause of failure and queues what happens while the send waits. The
    // message is the text the cashier must see.
    const struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> waiting_form;  // what happens while it waits
        std::string message;                 // the plain message box shown
    } cases[] = {
        {"the front end refuses", [] {},
         [&] {
             front_.answer_at(waiting(), 250,
                              FakeFrontEnd::legacy("yjjzsf", "TRUE", "FALSE", "参保人不存在"));
         },
         "病人应急救助收费操作失败,原因:应急救助收费接口操作失败,参保人不存在"},
        {"the cashier gives up waiting", [] {},
         [&] { waiting().after(5000).click("bt_Close"); }, ""},
        {"the exchange folder cannot be made",
         [&] {
             // A plain file named blocker cannot hold a directory, so an exchange folder
             // configured beneath it cannot be created.
             std::ofstream(host_.path() / "blocker") << "x";
             login_ini("[YBJK]\r\nDIR=" + (host_.path() / "blocker" / "ybjk").string() + "\r\n");
         },
         [] {},
         "医保交换文件的目录" + (host_.path() / "blocker" / "ybjk").string() +
             "创建不成功,请与系统管理员联系!"},
        {"the rural exchange folder cannot be made",
         [&] {
             std::ofstream(host_.path() / "blocker") << "x";
             login_ini("[YBJK]\r\nDIR=" + ybjk_.string() + "\r\n[NHJK]\r\nDIR=" +
                       (host_.path() / "blocker" / "nhjk").string() + "\r\n");
         },
         [] {},
         "农合医疗交换文件的目录" + (host_.path() / "blocker" / "nhjk").string() +
             "创建不成功,请与系统管理员联系!"},
        {"the database fails", [&] { exec("drop table SF_MZFYMX"); }, [] {},
         "DLL执行过程SP_SF_MZSF00_YBJK000异常！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        std::vector<std::string> after;
        resend_form()
            .type("dt_Begin", replacing("2024-03-04"))
            .click("bt_Query")
            .click("bt_Send")
            .run("the list", [&](ui::Form& f) { after = listed(f); })
            .close();
        c.waiting_form();
        // An acknowledgement is queued only when a message box is expected; the case where the
        // cashier gives up shows none.
        if (!c.message.empty()) scenario_.op().acknowledge();
        show();
        // After a stop, both settlements are still listed, 990001 stays unmarked and no fee line
        // is left behind.
        EXPECT_THAT(after, ElementsAre("990001", "990002"));
        EXPECT_EQ(sent("990001"), "0");
        EXPECT_EQ(value_of("select count(*) from BM_SFCFMX_TEMP00"), "0");
        const auto boxes = message_boxes();
        if (c.message.empty()) {
            EXPECT_THAT(boxes, IsEmpty());
        } else {
            ASSERT_FALSE(boxes.empty());
            EXPECT_THAT(boxes.back().text, HasSubstr(c.message));
        }
        EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
        scenario_.transcript().clear();
        // Resets the transcript and restores working exchange folders so the next case starts
        // clean.
        login_ini("[YBJK]\r\nDIR=" + ybjk_.string() + "\r\n[NHJK]\r\nDIR=" + nhjk_.string() +
                  "\r\n");
    }
}

// A procedure that prepares the fee list and then refuses: the list it
// prepared is rolled back, and the refusal is shown in the insurance
// message dialog.
int PreparesThenRefuses(hisdb* db, hisdb_params* args, void*) {
    // Writes a fee line before refusing, so the test can check that the flow's rollback removes
    // it.
    db::exec(db, "insert into BM_SFCFMX_TEMP00 (ID0000, MXXH00, JZDH00) values (1, 1, 990001)");
    hisdb_params_set_double(args, "AD_ID0000", HISDB_OUT, 1);
    // The refusal comes through the out parameters while the return code stays HISDB_OK.
    hisdb_params_set_text(args, "AS_YHMSG0", HISDB_OUT, "该病人今日已结算医保");
    hisdb_params_set_text(args, "AS_SYSMSG", HISDB_OUT, "ORA-20001");
    return HISDB_OK;
}

TEST_F(OutpatientResend, ARefusalOfTheProcedureRollsBackTheFeeListItPrepared) {
    // Registering under the procedure's name makes the flow call this replacement.
    ASSERT_EQ(hisdb_register_procedure(db_, "SP_SF_MZSF00_YBJK00", PreparesThenRefuses, nullptr),
              HISDB_OK);
    resend_form().click("bt_Query").click("bt_Send").close();
    expect_message_dialog();
    show();
    EXPECT_EQ(value_of("select count(*) from BM_SFCFMX_TEMP00"), "0");
    EXPECT_EQ(sent("990001"), "0");
    // The refusal stops the flow before any request reaches the front end.
    EXPECT_TRUE(front_.requests().empty());
    const auto forms = dialogs_shown();
    // The first dialog is the resend form and the second the insurance message dialog carrying the
    // refusal.
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[1].form, "TfrmYBJKMessage");
    EXPECT_EQ(forms[1].caption, "医保病人门诊收费接口生成失败");
    EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
}

TEST_F(OutpatientResend, RefusalsKeepTheFormOpen) {
    const struct Case {
        const char* what;
        const char* arrange;
        const char* begin;
        std::string message;
    } cases[] = {
        {"a start after the end", "", "2024-03-06", "起始日期大于截止日期！请重新选择时间"},
        {"a date that is none", "", "2024-13-01", "就诊日期不正确,请按YYYY-MM-DD输入"},
        {"a category without its centre", "delete from BM_YBBRLB", "2024-03-05", "请选择分中心"},
        {"no category at all", "delete from IC_YBBRLB", "2024-03-05", "请选择发送医保类别"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The deletes persist across cases, so by the last case both category tables are empty.
        if (*c.arrange) exec(c.arrange);
        resend_form().type("dt_Begin", replacing(c.begin)).click("bt_Query").click("bt_Send").close();
        // Each refusal shows its message and leaves the form open until the scene closes it.
        scenario_.op().acknowledge(c.message);
        show();
        EXPECT_THAT(scenario_.op().remaining(), IsEmpty());
    }
    // No case got as far as marking or sending a settlement.
    EXPECT_EQ(sent("990001"), "0");
    EXPECT_TRUE(front_.requests().empty());
}

}  // namespace
}  // namespace medtide::testing
