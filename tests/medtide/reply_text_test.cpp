// What the front end's reply.txt says, read without files: its lines and
// flag, the returned items of a new-style reply, the fields of a legacy one;
// and the request lines and archive names this side writes.
#include "medtide/adapters/file_exchange/reply_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/gbk.h"
#include "medtide/adapters/file_exchange/archive_copies.h"
#include "medtide/adapters/file_exchange/request_file.h"

namespace medtide::file_exchange {
namespace {

using ::testing::ElementsAre;

std::string gbk(const std::string& utf8) {
    return text::utf8_to_gbk(utf8);
}

TEST(ReplyText, LinesAreGbkEndingInCrLfOrLf) {
    EXPECT_THAT(reply_lines(gbk("zysyjs\r\nreply=TRUE\r\nxm0000=王芳\r\n")),
                ElementsAre("zysyjs", "reply=TRUE", "xm0000=王芳"));
    EXPECT_THAT(reply_lines("a\nb\r\nc"), ElementsAre("a", "b", "c"));
    // A lone carriage return inside a line is no line end.
    EXPECT_THAT(reply_lines("a\rb\r\n\r\n"), ElementsAre("a\rb", ""));
    EXPECT_TRUE(reply_lines("").empty());
}

TEST(ReplyText, TheFlagIsWhatFollowsTheFirstEqualsSignOfLineTwo) {
    const struct {
        std::vector<std::string> lines;
        std::string flag;
    } cases[] = {
        {{"zysyjs", "reply=TRUE"}, "TRUE"},
        {{"zysyjs", " reply = true "}, "true"},
        {{"zysyjs", "reply=TRUE=1"}, "TRUE=1"},
        {{"zysyjs", "TRUE"}, ""},
        {{"zysyjs"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(reply_flag(c.lines), c.flag);
}

TEST(ReplyText, NewStyleReplyFillsTheSlotsItNames) {
    const std::vector<std::string> codes = {"jsid00", "TCZF00", "grzf00", "bz0000", "jsid00"};
    const NewStyleReading r = read_new_style(
        {" zysyjs ", "reply=TRUE", "success=TRUE", "error=", "JSID00=J1", "tczf00 = 800.5 ",
         "bz0000=a=b", "no equals sign", "=orphan", "unknown=x", "grzf00="},
        "zysyjs", codes);
    EXPECT_TRUE(r.type_matches);
    EXPECT_EQ(r.reply, "TRUE");
    EXPECT_EQ(r.success, "TRUE");
    EXPECT_EQ(r.error, "");
    // Letter case of the key does not matter; everything after the first
    // "=" is the value; a code registered twice gets it twice.
    EXPECT_THAT(r.values, ElementsAre("J1", "800.5", "", "a=b", "J1"));
}

TEST(ReplyText, NewStyleReplyToAnotherInterfaceIsNotRead) {
    const NewStyleReading r =
        read_new_style({"zysydj", "reply=TRUE", "jsid00=J1", "success=TRUE"}, "zysyjs", {"jsid00"});
    EXPECT_FALSE(r.type_matches);
    EXPECT_EQ(r.heading, "zysydj");
    EXPECT_FALSE(r.success.has_value());
    EXPECT_THAT(r.values, ElementsAre(""));
    EXPECT_FALSE(read_new_style({}, "zysyjs", {}).type_matches);
}

TEST(ReplyText, LegacyReplyIsStoredByKey) {
    const LegacyReply r =
        read_legacy({" [zycdrg] ", "reply=TRUE", "success=true ", "error=", "cardno=C0001",
                     "xming0=王?芳?", "zhzfe0=12.5", "bcbxf0=abc", "gsjjzf=3", "GSZFJE=4",
                     "Cardno=ignored", "sfsj00=930", "aab034_mc=福州", "MXZJE0=99.9", "mxzje0=100"},
                    "zycdrg");
    EXPECT_EQ(r.success, "true ");  // as written: the waiting form trims it
    EXPECT_EQ(r.reply, "");         // line 2 is the flag, not an item
    EXPECT_EQ(r.cardno, "C0001");   // "Cardno" is another key
    EXPECT_EQ(r.xming0, "王*芳*");
    EXPECT_EQ(r.zhzfe0, 12.5);
    EXPECT_EQ(r.bcbxf0, 0);
    EXPECT_EQ(r.GSJJZF, 3);  // keys written in upper case match in any case
    EXPECT_EQ(r.GSZFJE, 4);
    EXPECT_EQ(r.MXZJE0, 100);
    EXPECT_EQ(r.sfsj00, "09:30:00");
    EXPECT_EQ(r.aab034_mc, "福州");
    // Left empty by the reply.
    EXPECT_EQ(r.gzztmc, "在职");
    EXPECT_EQ(r.icztmc, "有效");
    EXPECT_EQ(r.bckbcs, "1");
}

TEST(ReplyText, LegacyReplyOfAnotherTypeSaysSo) {
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"[zybasy]", "reply=TRUE", "success=TRUE", "cardno=C1"},
          std::vector<std::string>{"zycdrg", "reply=TRUE"}, std::vector<std::string>{}}) {
        const LegacyReply r = read_legacy(lines, "zycdrg");
        EXPECT_EQ(r.success, "FALSE");
        EXPECT_EQ(r.error, "医保接口文件类型不对！");
        EXPECT_EQ(r.cardno, "");
    }
}

TEST(ReplyText, ChargeTimesBecomeHoursMinutesSeconds) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"9", "09:00:00"},         {"12", "12:00:00"},    {"930", "09:30:00"},
        {"9305", "93:05:00"},      {"93051", "09:30:51"}, {"093051", "09:30:51"},
        {"9:30:00", "9:30:000"},   {"", "01:00:00"},      {"20240305", "01:00:00"},
        {"093051000", "01:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(charge_time(c.in), c.out) << c.in;
}

TEST(RequestFile, AValueCanNeverStartALineOfItsOwn) {
    EXPECT_EQ(request_item("xm0000", "王芳\r\n[yb0000]\nreply=TRUE"),
              "xm0000=王芳  [yb0000] reply=TRUE");
    EXPECT_EQ(request_item("bz\t0000",
                           "a\x01"
                           "b\x7f"),
              "bz 0000=a b ");
    EXPECT_EQ(request_bytes({"zysyjs", "xm0000=王芳"}), gbk("zysyjs\r\nxm0000=王芳\r\n"));
    EXPECT_EQ(request_bytes({"a\r\nb"}), "a  b\r\n");
}

TEST(ArchiveCopies, NamesHoldNothingAFileNameCannot) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ZY0001_王芳(Z001)_生育结算", "ZY0001_王芳(Z001)_生育结算"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"../../etc/passwd", "______etc_passwd"},
        {"x..y...z", "x__y__.z"},
        {"tab\there", "tab_here"},
    };
    for (const auto& c : cases) EXPECT_EQ(archive_name(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace medtide::file_exchange
