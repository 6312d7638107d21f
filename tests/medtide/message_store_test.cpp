// The interface-message store on the reference HIS: widths, tags, the commit
// rules of each writer, counts, and the interface-name table.
#include "medtide/hospital/message_store.h"

#include "insurance_fixture.h"
#include "common/text_helpers.h"
#include "medtide/context/interface_names.h"

namespace medtide {
namespace {

using ::testing::HasSubstr;

// The fixture seeds both item tables with three D1 rows (node Body, NULL and Header) and one D2
// row, and adds a message row per side for D1. It then commits, so each test's rollback returns to
// this state.
class MessageStore : public testing::InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        q_.set_database(db_);
        for (const char* table : {"SF_YBFSZX", "ZY_YBFSZX"}) {
            exec(std::string("insert into ") + table +
                 " (DDLSH0, JDBM00, FSLX00, MXID00, JKFSBM) values "
                 "('D1', 'Body', '1', 1, 'cardno'), ('D1', NULL, '3', 2, 'name'), "
                 "('D1', 'Header', '2', 3, 'code'), ('D2', 'Body', '1', 1, 'cardno')");
        }
        exec("insert into SF_YBJK00 (DDLSH0) values ('D1')");
        exec("insert into ZY_YBJK00 (DDLSH0) values ('D1')");
        exec("COMMIT");
    }

    // Reads one column of one item, chosen by order and code; the defaults are cardno of D1. The
    // SQL is built by joining the arguments into the text.
    std::string item(const std::string& table, const std::string& column,
                     const std::string& code = "cardno", const std::string& order = "D1") {
        return value_of("select " + column + " from " + table + " where DDLSH0='" + order +
                        "' and JKFSBM='" + code + "'");
    }

    // Unbound until SetUp binds it to db_ after the base set-up.
    db::Query q_{nullptr};
};

TEST_F(MessageStore, SentValueIsCutTo250AndStoredAsAnElement) {
    struct Case {
        const char* side;
        const char* table;
        std::string value;
        std::string stored;
    };
    const std::string latin(260, 'x');
    // Nothing in this block comment needs changing; the numbered line that follows fills the test
    // string.
    std::string chinese;  // two GBK bytes a character: 125 fit in 250
    // 130 characters at two GBK bytes each make 260 bytes, which the 250-byte width cuts to 125
    // characters. The width is therefore counted in bytes, not characters.
    for (int i = 0; i < 130; ++i) chinese += "卡";
    std::string chinese_cut;
    for (int i = 0; i < 125; ++i) chinese_cut += "卡";
    // Side "0" writes SF_YBFSZX, while sides "1" and "2" both write ZY_YBFSZX.
    for (const Case& c : {Case{"0", "SF_YBFSZX", latin, latin.substr(0, 250)},
                          Case{"1", "ZY_YBFSZX", latin, latin.substr(0, 250)},
                          Case{"2", "ZY_YBFSZX", chinese, chinese_cut}}) {
        SCOPED_TRACE(c.side);
        Update_YBFSZX_JKFSZ0(q_, c.side, "Y", c.value, "cardno", "D1");
        EXPECT_EQ(item(c.table, "JKFSZ0"), c.stored);
        // XML000 holds the cut value wrapped in an element named after the item's code.
        EXPECT_EQ(item(c.table, "XML000"), "<cardno>" + c.stored + "</cardno>");
        // The D2 row with the same code must stay empty, so the write is limited to one order.
        EXPECT_EQ(item(c.table, "JKFSZ0", "cardno", "D2"), "");  // other orders untouched
    }
    // The element stays one element whatever the value holds; the value to
    // send is kept as given.
    Update_YBFSZX_JKFSZ0(q_, "0", "Y", "A&B<C>\"", "cardno", "D1");
    EXPECT_EQ(item("SF_YBFSZX", "JKFSZ0"), "A&B<C>\"");
    // Only the element text is escaped: &, < and > become entities while the quote stays.
    // getElementValueFromXML turns it back into the raw value.
    EXPECT_EQ(item("SF_YBFSZX", "XML000"), "<cardno>A&amp;B&lt;C&gt;\"</cardno>");
    EXPECT_EQ(text::getElementValueFromXML(item("SF_YBFSZX", "XML000"), "cardno"), "A&B<C>\"");
}

// Both item writers commit by their own flag, whatever an earlier call left
// in the file exchange's setting; the inpatient writer of the file exchange
// never commits.
TEST_F(MessageStore, ItemWritersCommitByTheirOwnFlag) {
    struct Case {
        const char* setting;  // left by an earlier call (a maternity upload)
        const char* flag;
        bool kept;
    };
    // Commit happens only when the flag is "Y", whatever TYbjk.COMMIT holds. After the rollback,
    // the two columns show whether the writes survived.
    for (const Case& c : {Case{"Y", "N", false}, Case{"N", "Y", true}, Case{"", "Y", true},
                          Case{"", "N", false}}) {
        SCOPED_TRACE(std::string("setting ") + c.setting + " flag " + c.flag);
        TYbjk.COMMIT = c.setting;
        Update_YBFSZX_JKFSZ0(q_, "1", c.flag, "sent", "cardno", "D1");
        Update_YBFSZX_JKFHZ0(q_, "1", c.flag, "returned", "name", "D1");
        exec("rollback");
        EXPECT_EQ(item("ZY_YBFSZX", "JKFSZ0"), c.kept ? "sent" : "");
        EXPECT_EQ(item("ZY_YBFSZX", "JKFHZ0", "name"), c.kept ? "returned" : "");
        // Clears and commits the two columns so the next case starts from empty values.
        exec("update ZY_YBFSZX set JKFSZ0=NULL, JKFHZ0=NULL");
        exec("COMMIT");
    }

    TYbjk.COMMIT = "Y";
    // This writer trims the value and does not commit, even with TYbjk.COMMIT at "Y", so the
    // rollback empties the column.
    Update_ZY_YBFSZX_JKFHZ0(q_, "D1", "name", "  trimmed  ");
    EXPECT_EQ(item("ZY_YBFSZX", "JKFHZ0", "name"), "trimmed");
    exec("rollback");
    EXPECT_EQ(item("ZY_YBFSZX", "JKFHZ0", "name"), "");
}

TEST_F(MessageStore, ReturnedValuesAreCutToTheirWidths) {
    const std::string long_value(320, 'r');
    // Side "0" cuts a returned value to 250.
    Update_YBFSZX_JKFHZ0(q_, "0", "N", long_value, "name", "D1");
    EXPECT_EQ(item("SF_YBFSZX", "JKFHZ0", "name"), long_value.substr(0, 250));
    // The inpatient writer trims first and then cuts to 300: the leading space goes, and 320
    // characters become 300.
    Update_ZY_YBFSZX_JKFHZ0(q_, "D1", "name", " " + long_value);
    EXPECT_EQ(item("ZY_YBFSZX", "JKFHZ0", "name"), long_value.substr(0, 300));
}

TEST_F(MessageStore, ReturnMessageIsTrimmedThenCutAndCommittedOnRequest) {
    // Five spaces plus 245 letters: trimming leaves 245 characters and the width cuts them to 200.
    // With flag "N" nothing is committed, so the rollback clears the code.
    const std::string message = "     " + std::string(245, 'm');
    Update_YBJK00_JKFHXX(q_, "0", "N", message, "E01", "D1");
    EXPECT_EQ(value_of("select JKFHXX from SF_YBJK00"), std::string(200, 'm'));
    EXPECT_EQ(value_of("select JKFHBM from SF_YBJK00"), "E01");
    exec("rollback");
    EXPECT_EQ(value_of("select JKFHBM from SF_YBJK00"), "");

    // Flag "Y" commits on side "1", so the message survives the rollback.
    Update_YBJK00_JKFHXX(q_, "1", "Y", "成功", "0", "D1");
    exec("rollback");
    EXPECT_EQ(value_of("select JKFHXX from ZY_YBJK00"), "成功");
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(MessageStore, ReturnMessageErrorIsShownAndTheFlowGoesOn) {
    exec("drop table ZY_YBJK00");
    // A failing update must not throw. It shows one error box whose text holds the reason and the
    // table name, and the caller carries on.
    EXPECT_NO_THROW(Update_YBJK00_JKFHXX(q_, "1", "Y", "x", "0", "D1"));
    const auto shown = message_boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "错误提示");
    EXPECT_THAT(shown[0].text, HasSubstr("更新日志表异常:原因"));
    EXPECT_THAT(shown[0].text, HasSubstr("ZY_YBJK00"));
}

TEST_F(MessageStore, WholeMessagesGoToRequestOrReply) {
    const std::string request(2100, 'q');
    // Kind "0" writes the request column, cut to 2000; kind "1" writes the reply column.
    Update_YBJK00_JKCS(q_, "0", "N", "0", request, "D1");
    // The first call left its write uncommitted, so this call's commit keeps both.
    Update_YBJK00_JKCS(q_, "0", "Y", "1", "<reply/>", "D1");
    exec("rollback");  // the second call committed both
    EXPECT_EQ(value_of("select JKQQCS from SF_YBJK00"), request.substr(0, 2000));
    EXPECT_EQ(value_of("select JKFHCS from SF_YBJK00"), "<reply/>");
    EXPECT_EQ(value_of("select JKFHCS from ZY_YBJK00"), "");
}

TEST_F(MessageStore, CountsByKindAndNode) {
    exec("insert into ZY_YBFSMX (DDLSH0, MXID00) values ('D1', 1), ('D1', 2), ('D2', 1)");
    // Kind "0" does not count the Header row of D1, while kind "1" does.
    EXPECT_EQ(Get_YBFS_Count(q_, "0", "D1", "Body"), 1);
    EXPECT_EQ(Get_YBFS_Count(q_, "1", "D1", "Body"), 1);  // the null node is the body
    EXPECT_EQ(Get_YBFS_Count(q_, "1", "D1", "Header"), 1);
    EXPECT_EQ(Get_YBFS_Count(q_, "0", "D1", "Header"), 0);
    // Kind "2" counts the order's rows in ZY_YBFSMX (two for D1) regardless of node. An unknown
    // kind or order gives 0.
    EXPECT_EQ(Get_YBFS_Count(q_, "2", "D1", ""), 2);
    EXPECT_EQ(Get_YBFS_Count(q_, "9", "D3", ""), 0);
}

TEST(InterfaceNames, NamesAndFlags) {
    struct Case {
        double number;
        const char* name;
        const char* flag;
    };
    for (const Case& c :
         {Case{20014, "门诊收费[诊间结算]", "N"}, Case{20017, "医保信息查询[诊间结算]", "Y"},
          Case{20025, "住院收费[床边结算]", "N"}, Case{5003, "日清单上传[冲销]", "Y"},
          Case{20016, "诊间充值[诊间结算]", "Y"}, Case{20005, "未明确定义", "N"},
          Case{0, "未明确定义", "N"}}) {
        SCOPED_TRACE(c.number);
        // Argument "0" returns the interface name and "1" a Y/N flag. Unlisted numbers, including
        // 0, get one fixed name and "N".
        EXPECT_EQ(Get_DDJS_JKMC(c.number, "0"), c.name);
        EXPECT_EQ(Get_DDJS_JKMC(c.number, "1"), c.flag);
    }
}

}  // namespace
}  // namespace medtide
