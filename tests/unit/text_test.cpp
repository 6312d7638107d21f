// Text, number and GBK helpers shared by both libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "common/bounded_text.h"
#include "common/gbk.h"
#include "common/json_nesting.h"
#include "common/number_text.h"
#include "common/secret_mask.h"
#include "common/text_helpers.h"
#include "common/utf8.h"

namespace {

using text::gbk_copy;
using text::gbk_cut;
using text::gbk_cut_raw;
using text::gbk_length;
using text::gbk_to_utf8;
using text::utf8_to_gbk;

// ---------------------------------------------------------------- GBK edge

TEST(Gbk, RoundTripsTextsTheHostsWrite) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"中", "\xD6\xD0"},
        {"张三", "\xD5\xC5\xC8\xFD"},
        {"€5", "\x80\x35"},  // code page 936 writes the euro sign in one byte
        {"a—·b", "a\xA1\xAA\xA1\xA4\x62"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_gbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8) << c.utf8;
    }
    const std::string long_text = "医院统一支付平台日志 Pay20240305.log 健康通对账明细下载日志";
    EXPECT_EQ(gbk_to_utf8(utf8_to_gbk(long_text)), long_text);
}

TEST(Gbk, DamagedBytesBecomeQuestionMarksAndTheRestSurvives) {
    struct Case {
        std::string gbk;
        std::string utf8;
    };
    const Case cases[] = {
        {"\xD6\xD0\xFF", "中?"},          // 0xFF is never a GBK byte
        {"a\xD6", "a?"},                  // lead byte cut off at the end
        {"\xD6\x20\x62", "? b"},          // lead byte followed by a non-trail byte
        {"\x81\x7F\xD6\xD0", "?\x7F中"},  // 0x7F is no trail byte
    };
    for (const auto& c : cases) EXPECT_EQ(gbk_to_utf8(c.gbk), c.utf8) << c.utf8;
}

TEST(Gbk, UnwritableOrMalformedUtf8BecomesQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"a😀b", "a?b"},           // no GBK code: one '?' for the character
        {"\xE4\xB8\x61", "??a"},  // truncated sequence: one '?' per byte
        {"\xFF中", "?\xD6\xD0"},  // stray byte
        {"\xED\xA0\x80", "???"},  // a surrogate is not a character
        {"\xC0\xAF", "??"},       // overlong form of '/'
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_gbk(c.utf8), c.gbk) << c.utf8;
}

TEST(Gbk, LengthCountsGbkBytes) {
    struct Case {
        std::string utf8;
        std::size_t length;
    };
    const Case cases[] = {{"", 0},  {"abc", 3},       {"张三", 4}, {"€", 1},
                          {"😀", 1}, {"a\xFF\x62", 3}, {"a张b", 4}};
    for (const auto& c : cases) EXPECT_EQ(gbk_length(c.utf8), c.length) << c.utf8;
}

TEST(Gbk, CutKeepsTheLongestWholeCharacterPrefix) {
    struct Case {
        std::string utf8;
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"张三李", 5, "张三"}, {"a张", 2, "a"},
        {"张三", 4, "张三"},   {"张三", 0, ""},
        {"abcdef", 4, "abcd"}, {"😀张", 2, "😀"},
        {"€€€", 2, "€€"},      {"\xE4\xB8\x61\x62", 3, "\xE4\xB8\x61"},
    };
    for (const auto& c : cases) EXPECT_EQ(gbk_cut(c.utf8, c.max), c.expected) << c.utf8;
}

TEST(Gbk, CutIsMaximalForEveryLimit) {
    const std::string s = "收费员A张三：金额12.50元€😀，交易成功";
    for (std::size_t max = 0; max <= gbk_length(s) + 1; ++max) {
        const std::string cut = gbk_cut(s, max);
        ASSERT_EQ(s.compare(0, cut.size(), cut), 0) << max;
        ASSERT_TRUE(text::is_valid_utf8(cut)) << max;
        ASSERT_LE(gbk_length(cut), max);
        if (cut.size() < s.size()) {
            const std::size_t next = text::utf8_sequence_length(s, cut.size());
            ASSERT_GT(gbk_length(s.substr(0, cut.size() + next)), max) << max;
        }
    }
}

TEST(Gbk, RawCutNeverEndsInsideATwoByteCharacter) {
    struct Case {
        std::string gbk;
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"\xD6\xD0\xCE\xC4", 3, "\xD6\xD0"},
        {"a\xD6\xD0", 2, "a"},
        {"a\xD6\xD0", 3, "a\xD6\xD0"},
        {"\xD6\x20\x41", 1, "\xD6"},  // 0xD6 before a blank is a byte of its own
        // 0x41 as a trail byte: the walk from the start must pair it with 0x81.
        {"\x81\x41\x41", 2, "\x81\x41"},
        {"\x81\x41\x41", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(gbk_cut_raw(c.gbk, c.max)), c.expected) << c.max;
    }
}

TEST(Gbk, CopyTakesWholeCharactersOfAGbkByteRange) {
    struct Case {
        std::string utf8;
        std::ptrdiff_t index;
        std::ptrdiff_t count;
        std::string expected;
    };
    const Case cases[] = {
        {"张三李四", 3, 4, "三李"},
        {"张三李四", 2, 4, "三"},  // 张 and 李 lie half outside
        {"张三李四", 0, 2, "张"},  // an index before 1 counts as 1
        {"张三李四", 1, 0, ""},
        {"张三李四", 9, 2, ""},
        {"abcdef", 2, 3, "bcd"},
        {"abcdef", -5, 2, "ab"},
        {"ab张", 2, std::numeric_limits<std::ptrdiff_t>::max(), "b张"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbk_copy(c.utf8, c.index, c.count), c.expected)
            << c.utf8 << " " << c.index << " " << c.count;
    }
}

TEST(Gbk, BoundedTextCutsOnAssignment) {
    text::BoundedText<5> field = "张三李四";
    EXPECT_EQ(field.str(), "张三");
    field = std::string("abcdefg");
    EXPECT_EQ(field.str(), "abcde");
}

// ---------------------------------------------------------------- numbers

TEST(Numbers, StrToFloatConvertsWholeDecimalTextsOnly) {
    struct Case {
        const char* s;
        double expected;
    };
    const Case cases[] = {
        {"", 0},       {"   ", 0},    {"abc", 0},     {"12,5", 0},    {" 12.50 ", 12.5},
        {"-3", -3},    {"+4.5", 4.5}, {"1e3", 1000},  {"1E-2", 0.01}, {".5", 0.5},
        {"0x10", 0},   {"inf", 0},    {"nan", 0},     {"1e", 0},      {"--1", 0},
        {"+-1", 0},    {"1.2.3", 0},  {"\t7\r\n", 7}, {"12 5", 0},    {"1e999", 0},
        {"12.5元", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(text::strToFloat_bd(c.s), c.expected) << c.s;
}

TEST(Numbers, FloatToStrUsesGeneralFormWith15Digits) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1234567, "1234567"},
        {100, "100"},
        {12.5, "12.5"},
        {0.01, "0.01"},
        {-12.5, "-12.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {3.0000000000000004, "3"},
        {123456789.123456789, "123456789.123457"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E15"},  // rounds up to 16 digits before the point
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {-2.5e100, "-2.5E100"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {1.5e-6, "1.5E-6"},
        {-1e-7, "-1E-7"},
        {1.23456789012345678e-10, "1.23456789012346E-10"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::FloatTostr_bd(c.value), c.expected) << c.expected;
}

// Amounts in cents, the commonest values, read as C's own shortest form of
// 15 significant digits reads them.
TEST(Numbers, FloatToStrWritesAmountsInCentsAsPrintfDoes) {
    std::vector<long long> cents;
    for (long long k = -30000; k <= 30000; ++k) cents.push_back(k);
    for (long long k : {1234567LL, 99999999999999LL, -99999999999999LL, 12345678901201LL,
                        100000000000LL, 2500000000050LL}) {
        cents.push_back(k);
    }
    for (const long long k : cents) {
        if (k == 0) continue;
        const double v = static_cast<double>(k) / 100;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        ASSERT_EQ(text::FloatTostr_bd(v), expected) << k;
    }
    // Near a cent but not one: the full form.
    EXPECT_EQ(text::FloatTostr_bd(0.1 + 0.2), "0.3");
    EXPECT_EQ(text::FloatTostr_bd(12.345), "12.345");
    EXPECT_EQ(text::FloatTostr_bd(12.5000001), "12.5000001");
}

TEST(Numbers, FloatToStrGivesTheFallbackForNonNumbers) {
    EXPECT_EQ(text::FloatTostr_bd(std::nan(""), "x"), "x");
    EXPECT_EQ(text::FloatTostr_bd(std::numeric_limits<double>::infinity(), "y"), "y");
    EXPECT_EQ(text::FloatTostr_bd(-std::numeric_limits<double>::infinity()), "");
}

TEST(Numbers, FloatTextRoundTripsAmounts) {
    for (const double v : {0.01, 12.5, 99999.99, -3.33, 1e-6, 123456789012.34}) {
        EXPECT_EQ(text::strToFloat_bd(text::FloatTostr_bd(v)), v) << v;
    }
}

TEST(Numbers, IntToStr) {
    EXPECT_EQ(text::IntTostr_bd(0), "0");
    EXPECT_EQ(text::IntTostr_bd(-42), "-42");
    EXPECT_EQ(text::IntTostr_bd(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

// ---------------------------------------------------------------- text helpers

TEST(TextHelpers, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(text::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(text::Trim("\x01x\x7F"), "x\x7F");
    EXPECT_EQ(text::Trim("  中文 "), "中文");
    EXPECT_EQ(text::Trim(" \n "), "");
}

TEST(TextHelpers, PaddingCountsGbkBytesAndNeverShortens) {
    EXPECT_EQ(text::Lpad("7", 3, '0'), "007");
    EXPECT_EQ(text::Lpad("1234", 3, '0'), "1234");
    EXPECT_EQ(text::Lpad("", 2, 'x'), "xx");
    EXPECT_EQ(text::Lpad("张", 4, ' '), "  张");
    EXPECT_EQ(text::Lpad("abc", -1, '0'), "abc");
    EXPECT_EQ(text::rpad("张三", 6, '*'), "张三**");
    EXPECT_EQ(text::rpad("12", 5, ' '), "12   ");
    EXPECT_EQ(text::rpad("123456", 5, ' '), "123456");
}

TEST(TextHelpers, NullValue) {
    EXPECT_EQ(text::NullValue("  ", "def"), "def");
    EXPECT_EQ(text::NullValue(" v ", "d"), "v");
    EXPECT_EQ(text::NullValue("", " d "), " d ");
}

TEST(TextHelpers, MidStringBetweenTwoMarkers) {
    struct Case {
        const char* s;
        const char* pre;
        const char* post;
        const char* expected;
    };
    const Case cases[] = {
        {"<a>x</a>", "<a>", "</a>", "x"},
        {"pre[中间]post", "[", "]", "中间"},
        {"<a></a>", "<a>", "</a>", ""},
        {"</a><a>x</a>", "<a>", "</a>", ""},  // the first closing marker counts
        {"<a>x", "<a>", "</a>", ""},
        {"", "<a>", "</a>", ""},
        // Missing opening marker: from position length(APreStr) to the closing one.
        {"abcdx</a>", "<a>", "</a>", "cdx"},
        // ... with those positions counted in GBK bytes.
        {"张三李</a>", "<a>", "</a>", "三李"},
        // An empty opening marker is never found; the count then reaches the
        // closing marker's first character.
        {"ab|c", "", "|", "ab|"},
        {"ab|c", "a", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::getMidStrByTwoSubStr(c.s, c.pre, c.post), c.expected) << c.s;
    }
}

TEST(TextHelpers, ElementValues) {
    struct Case {
        const char* xml;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"<r><code>0</code><msg> 成功 </msg></r>", "code", "0"},
        {"<r><code>0</code><msg> 成功 </msg></r>", " msg ", "成功"},
        {"<msg> NULL </msg>", "msg", ""},
        {"<msg>nullx</msg>", "msg", "nullx"},
        {"<r><a>1</a></r>", "b", ""},
        {"</a>x<a>", "a", ""},
        {"<a>1</a><a>2</a>", "a", "1"},
        // Attributes are not understood: the opening tag is "missing", and the
        // text runs from position length("<a>") to the closing tag.
        {"<a x=\"1\">v</a>", "a", "x=\"1\">v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::getElementValueFromXML(c.xml, c.name), c.expected) << c.xml;
    }
    EXPECT_EQ(text::setElementValueFromXML("<r>", "amt", " 12.5 "), "<r><amt>12.5</amt>");
    // Markup in a value stays text, and comes back as it was written.
    EXPECT_EQ(text::setElementValueFromXML("", "x", "<&>"), "<x>&lt;&amp;&gt;</x>");
    for (const std::string value : {"张三", "A&B <医院>", "&amp; stays &amp;", "5 > 3"}) {
        EXPECT_EQ(text::getElementValueFromXML(text::setElementValueFromXML("", "名称", value),
                                               "名称"),
                  value);
    }
    EXPECT_EQ(text::getElementValueFromXML("<m>&quot;ok&apos; &unknown;</m>", "m"),
              "\"ok' &unknown;");
}

TEST(TextHelpers, ReturnIndexEhTakesTheNthField) {
    struct Case {
        const char* s;
        const char* sep;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {"a|b|c", "|", 2, "b"},       {"a||c", "|", 2, ""},      {"a|b|c", "|", 4, ""},
        {"a|b|c", "|", 0, ""},        {"a|b|c", "|", -1, ""},    {"a|b|c|", "|", 3, "c"},
        {"a|b|c", "|", 3, "c"},       {"a||b||c", "||", 2, "b"}, {"a||b||c", "||", 3, "c"},
        {"  a|b  ", "|", 2, "b"},     {"a|b", "", 1, ""},        {"", "|", 1, ""},
        {"张三^男^30", "^", 2, "男"}, {"a^|b^|c", "^|", 3, "c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::ReturnIndexEh(c.s, c.sep, c.index), c.expected)
            << c.s << " " << c.sep << " " << c.index;
    }
}

TEST(TextHelpers, JsonMemberAsText) {
    struct Case {
        const char* json;
        const char* member;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"a":" x "})", "a", "x"},
        {R"({"n":12})", "n", "12"},
        {R"({"n":-7})", "n", "-7"},
        {R"({"big":12345678901234567890})", "big", "12345678901234567890"},
        {R"({"f":12.50})", "f", "12.5"},
        {R"({"b":true,"c":false})", "b", "true"},
        {R"({"b":true,"c":false})", "c", "false"},
        {R"({"z":null})", "z", ""},
        {R"({"o":{"k": 1}})", "o", R"({"k":1})"},
        {R"({"arr":[1, "2"]})", "arr", R"([1,"2"])"},
        {R"({"u":"中文"})", "u", "中文"},
        {R"({"a":1})", "b", ""},
        {R"([{"a":1}])", "a", ""},
        {"not json", "a", ""},
        {R"({"a":1)", "a", ""},
        {"{\"a\":\"\xFF\"}", "a", ""},
        {"", "a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::Get_SuperJson_values(c.json, c.member), c.expected) << c.json;
    }
}

// A reply nested far past any real one: printing its value back recursed
// once per level and overflowed the stack of the host's thread.
TEST(TextHelpers, JsonNestedPastAnyReplyHasNoValues) {
    const std::size_t depth = 200000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(text::Get_SuperJson_values(R"({"respCode":)" + nested + "}", "respCode"), "");
    // Brackets inside strings are text, not nesting.
    const std::string quoted = "\"" + std::string(depth, '[') + "\"";
    EXPECT_EQ(
        text::Get_SuperJson_values(R"({"respMsg":)" + quoted + R"(,"respCode":"0"})", "respCode"),
        "0");
}

TEST(TextHelpers, JsonNestingIsMeasuredOutsideStrings) {
    struct Case {
        std::string json;
        bool within;
    };
    const std::string deepest = std::string(128, '[') + std::string(128, ']');
    const Case cases[] = {
        {"", true},
        {R"({"a":[1,{"b":2}]})", true},
        {deepest, true},
        {"[" + deepest + "]", false},
        {"{\"x\":\"" + std::string(500, '{') + "\"}", true},
        {"{\"x\":\"\\\"" + std::string(500, '{') + "\"}", true},
        {"]]]]" + deepest, true},
        {"{\"x\":\"\\\\\"," + std::string(200, '['), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::json_nesting_within(c.json), c.within) << c.json.substr(0, 40);
    }
}

TEST(SecretMask, ValuesAreMaskedByTheNamesThatHoldThem) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        // JSON members, nested, numbers, a value that is only mentioned.
        {R"({"reqKey":"RK1","x":"RK1"})", R"({"reqKey":"******","x":"RK1"})"},
        {R"({"a":{"REQKEY" : "k\"q"},"reqKey":""})", R"({"a":{"REQKEY" : "******"},"reqKey":""})"},
        {R"({"reqKey":12,"note":"reqKey"})", R"({"reqKey":******,"note":"reqKey"})"},
        {R"({"reqKey":"never closed)", R"({"reqKey":"******)"},
        {R"({"reqKey":{"a":1}})", R"({"reqKey":{"a":1}})"},
        // The request escaped inside a JSON string and inside an XML text:
        // the raw value never occurs there.
        {R"({"request":"{\"reqKey\":\"a\\\"b\",\"n\":1}"})",
         R"({"request":"{\"reqKey\":\"******\",\"n\":1}"})"},
        {"<req>{&quot;reqKey&quot;:&quot;a&amp;b&quot;}</req>",
         "<req>{&quot;reqKey&quot;:&quot;******&quot;}</req>"},
        // XML elements and attributes, form fields.
        {"<xml><reqKey>a&lt;b</reqKey><n>1</n></xml>", "<xml><reqKey>******</reqKey><n>1</n></xml>"},
        {R"(<reqKey type="k">s</reqKey><reqKey/>)", R"(<reqKey type="k">******</reqKey><reqKey/>)"},
        {R"(<key reqKey="s1" id='2' />)", R"(<key reqKey="******" id='2' />)"},
        {"mchId=M1&reqKey=s%26t&n=1", "mchId=M1&reqKey=******&n=1"},
        // Longer words are other names.
        {R"({"reqKey2":"x","myreqKey":"y"})", R"({"reqKey2":"x","myreqKey":"y"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::mask_secret_fields(c.in, {"reqKey"}), c.out) << c.in;
        EXPECT_EQ(text::mask_json_members(c.in, {"reqKey"}), c.out) << c.in;
    }
    // A one-character secret masks its field, not every such character.
    EXPECT_EQ(text::mask_secret_fields(R"({"pwd":"a","name":"abracadabra"})", {"pwd"}),
              R"({"pwd":"******","name":"abracadabra"})");
    // Several names in one line, two of them sharing a beginning, each
    // masked wherever it stands and in whatever case.
    EXPECT_EQ(text::mask_secret_fields(
                  R"(appsecret_MZ=a1&Appsecret=b2 <deptKey>c3</deptKey> {"APPSECRET_zy":"d4"})",
                  {"appsecret", "appsecret_MZ", "appsecret_ZY", "deptKey"}),
              R"(appsecret_MZ=******&Appsecret=****** <deptKey>******</deptKey> )"
              R"({"APPSECRET_zy":"******"})");
    // What has no name in a text can still be masked by its value.
    EXPECT_EQ(text::mask_values("key=abc123 short=abc", {"abc", "abc123", ""}),
              "key=****** short=******");
    EXPECT_EQ(text::mask_values("nothing here", {}), "nothing here");
}

TEST(TextHelpers, JsonStringsKeepTheirMembers) {
    EXPECT_EQ(text::json_escape(R"(陈"明\x)"), R"(陈\"明\\x)");
    EXPECT_EQ(text::json_escape(std::string("a\nb\x01", 4)), R"(a\u000ab\u0001)");
    // Whatever the value, the member parses back to it.
    for (const std::string value : {R"(","appid":"evil)", "back\\slash", "tab\there"}) {
        const auto doc = nlohmann::json::parse("{\"v\":\"" + text::json_escape(value) + "\"}");
        EXPECT_EQ(doc.size(), 1u);
        EXPECT_EQ(doc.at("v").get<std::string>(), value);
    }
}

}  // namespace
