// The readers of what the prepaid platforms send for a statement: the
// regional client's JSON reply (GBK, the statement streamed out of it), the
// statement lines of both platforms and the statement file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "paxtide/channels/mst/mst_reply.h"
#include "paxtide/channels/preamt/preamt_reply.h"
#include "paxtide/hospital/statement_file.h"
#include "paxtide/hospital/statement_line.h"

namespace paxtide {
namespace {

// Converts the UTF-8 test text to GBK before reading, and appends each streamed statement piece,
// still in GBK, to the optional string.
PreAmtReply read(const std::string& utf8, std::string* statement = nullptr) {
    return read_preamt_reply(text::utf8_to_gbk(utf8), [statement](std::string_view gbk) {
        if (statement != nullptr) statement->append(gbk);
    });
}

TEST(PreAmtReply, StatementIsDecodedAsItStreamsAndLeftOutOfWhatIsKept) {
    std::string statement;
    const PreAmtReply r = read(
        R"( {"errorcode":"00","message":"下载\u6210功","entity":{"fileTotal":3},)"
        R"("other":[1,{"a":"}\""}],"reserve1":"a\tb\n\u4e2d\"\\/\ud83d\ude00"} )",
        &statement);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.errorcode, "00");
    EXPECT_EQ(r.message, "下载成功");
    EXPECT_EQ(entity_file_total(r.entity), 3);
    // The emoji has no GBK form.
    EXPECT_EQ(text::gbk_to_utf8(statement), "a\tb\n中\"\\/?");
    // statement_bytes counts exactly the bytes handed to the callback, and the kept JSON holds a
    // placeholder in place of the statement.
    EXPECT_EQ(r.statement_bytes, statement.size());
    EXPECT_EQ(r.kept.find("a\\tb"), std::string::npos);
    EXPECT_NE(r.kept.find(R"("reserve1":"(对账明细)"), std::string::npos);
}

// A GBK character whose second byte is a backslash is a character, not an
// escape; raw line ends inside the statement are taken as they stand.
TEST(PreAmtReply, GbkCharactersAndRawLineEnds) {
    std::string statement;
    // Raw bytes go straight to the reader without conversion, so the expected output is byte for
    // byte the same as the input.
    const std::string gbk = "{\"errorcode\":\"00\",\"reserve1\":\"\x95\x5c\tX\r\n\xd6\xd0\"}";
    const PreAmtReply r =
        read_preamt_reply(gbk, [&](std::string_view piece) { statement.append(piece); });
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(statement, "\x95\x5c\tX\r\n\xd6\xd0");
}

TEST(PreAmtReply, RepliesThatAreNotAnObject) {
    // Each reply fails: empty, an array, unterminated, reserve1 given twice, a non-string
    // reserve1, an invalid \x escape, a lone surrogate and trailing text.
    const std::vector<std::string> bad = {
        "",
        "[]",
        R"({"errorcode":"00")",
        R"({"reserve1":"a","reserve1":"b"})",
        R"({"reserve1":5})",
        R"({"message":"\x41"})",
        R"({"message":"\ud800"})",
        R"({"errorcode":"00"} trailing)",
    };
    for (const std::string& reply : bad) {
        SCOPED_TRACE(reply);
        EXPECT_NE(read(reply).error, "");
    }
    // Numbers and repeated members: the value as written, the last one.
    const PreAmtReply r = read(R"({"errorcode":1,"errorcode":0,"fileTotal":12})");
    EXPECT_EQ(r.errorcode, "0");
    EXPECT_EQ(reported_line_count(r.fileTotal), 12);
    // entity_file_total returns -1 both for a non-integer fileTotal and for text that is not JSON.
    EXPECT_EQ(entity_file_total(R"({"fileTotal":"x"})"), -1);
    EXPECT_EQ(entity_file_total("not json"), -1);
}

TEST(StatementLine, RegionalFieldsTrimmedCutAndSigned) {
    StatementLine l;
    // A leading tab makes the first field empty, and empty fields read as "无". The third field is
    // split on its dots into DQBH00 and CARDNO, and the final "0102\r" loses its CR.
    const std::string line = "\t 0930 \t350100.C1.X\t" + std::string(30, 'N') +
                             "\tOP\tSH\t\tH1\tP1\t-12.5\t0102\r";
    ASSERT_EQ(read_statement_line(StatementLayout::regional, line, "02", l), "");
    EXPECT_EQ(l.JFRQ00, "无");  // an empty first field is a field
    EXPECT_EQ(l.JFSJ00, "0930");
    EXPECT_EQ(l.DQBH00, "350100");
    EXPECT_EQ(l.CARDNO, "C1");
    EXPECT_EQ(l.XFZL00, "350100.C1.X");
    EXPECT_EQ(l.ZDH000, "无");
    EXPECT_EQ(l.JYJE00, 12.5);
    EXPECT_EQ(l.JYZL00, "01");
    EXPECT_EQ(l.WJNR00.find('\t'), std::string::npos);
    EXPECT_EQ(l.WJNR00.back(), '2');
    // The amount's sign comes from the third argument, not from the text: "02" gives 12.5 and "01"
    // gives -12.5 from the same "-12.5".
    ASSERT_EQ(read_statement_line(StatementLayout::regional, line, "01", l), "");
    EXPECT_EQ(l.JYJE00, -12.5);

    struct Bad {
        std::string amount;
        StatementLayout layout;
    };
    // The regional layout rejects an empty amount, an exponent and a thousands separator. The jkt
    // layout takes whole fen only, so "12.5" and a bare "-" fail.
    for (const Bad& b : std::vector<Bad>{{"", StatementLayout::regional},
                                         {"1e3", StatementLayout::regional},
                                         {"1,000", StatementLayout::regional},
                                         {"12.5", StatementLayout::jkt},
                                         {"-", StatementLayout::jkt}}) {
        SCOPED_TRACE(b.amount);
        // Nine fields come before the amount in each layout, the same position a valid line uses.
        const std::string fields =
            b.layout == StatementLayout::regional ? "d\tt\tc\tn\to\ts\tz\th\tp\t" : "d\tt\tr\tc\to\tz\th\tp\t";
        EXPECT_NE(read_statement_line(b.layout, fields + b.amount + "\tk", "02", l), "");
    }
}

TEST(StatementLine, JktAmountInFenAndWidths) {
    StatementLine l;
    const std::string card(25, '9');
    ASSERT_EQ(read_statement_line(StatementLayout::jkt,
                                  " 20240305\t0910\t350100\t" + card + "\t张三\tT9\tH\tP\t12345 ",
                                  "02", l),
              "");
    // 12345 fen read as 123.45; the 25-digit card is cut to 20. WJNR00 keeps its tabs and loses
    // only the outer spaces.
    EXPECT_EQ(l.JYJE00, 123.45);
    EXPECT_EQ(l.CARDNO, std::string(20, '9'));
    EXPECT_EQ(l.WJNR00, "20240305\t0910\t350100\t" + card + "\t张三\tT9\tH\tP\t12345");
    EXPECT_EQ(read_statement_line(StatementLayout::jkt, "a\tb", "02", l), "字段数2少于9");
}

TEST(StatementFile, BlankLinesSkippedLinesNumberedAsInTheFile) {
    std::istringstream in(text::utf8_to_gbk(
        "d\tt\tr\t卡1\to\tz\th\tp\t100\r\n\r\n  \t \nd\tt\tr\tc\to\tz\th\tp\tx\n"));
    std::vector<std::string> cards;
    const StatementReading r = read_statement_lines(
        in, StatementLayout::jkt, "02",
        [&](std::size_t, const StatementLine& l) { cards.push_back(l.CARDNO); });
    EXPECT_EQ(cards, std::vector<std::string>{"卡1"});
    EXPECT_EQ(r.lines, 1u);
    EXPECT_EQ(r.error, "第4行:金额(分)[x]不是整数");
}

TEST(MstOutputs, BuffersWithAndWithoutTheirZero) {
    // The outputs are fixed-size buffers padded with NUL: " 2 " is trimmed to 2 and the error
    // bytes are read as GBK. A content buffer with no NUL in its 16 bytes is flagged as cut, and a
    // NUL at index 10 clears the flag.
    std::string total(32, '\0'), name(256, '\0'), content(16, 'x'), warning(8, '\0'),
        error(8, '\0');
    total.replace(0, 3, " 2 ");
    error.replace(0, 4, "\xb3\xc9\xb9\xa6");
    const MstOutputs o = read_mst_outputs(total, name, content, warning, error);
    EXPECT_EQ(o.lines, 2);
    EXPECT_EQ(o.error, "成功");
    EXPECT_TRUE(o.content_cut);
    content[10] = '\0';
    EXPECT_FALSE(read_mst_outputs(total, name, content, warning, error).content_cut);
}

}  // namespace
}  // namespace paxtide
