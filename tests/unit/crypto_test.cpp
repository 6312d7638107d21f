// The digest and cipher the signed channels use: the published test vectors
// of MD5 (RFC 1321) and DES (FIPS 81), and the text forms the channels send.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/des_cipher.h"
#include "common/md5_digest.h"

namespace {

struct Vector {
    std::string text;
    std::string digest;  // lower case, as published
};

TEST(Md5, Rfc1321TestSuiteInBothCases) {
    const std::vector<Vector> suite = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Vector& v : suite) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(crypto::MD5Print(crypto::MD5String(v.text)), v.digest);
        std::string upper = v.digest;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(crypto::StrToMD5(v.text), upper);
    }
}

TEST(Md5, PiecesDigestLikeTheWholeAndBytesAreTakenAsTheyAre) {
    crypto::MD5Context context;
    crypto::MD5Init(context);
    crypto::MD5Update(context, "message ");
    crypto::MD5Update(context, "");
    crypto::MD5Update(context, "digest");
    EXPECT_EQ(crypto::MD5Print(crypto::MD5Final(context)), "f96b697d7cb7938d525a2f31aaf161d0");

    // A zero byte inside the text is digested, not taken as its end; UTF-8
    // and GBK texts of the same words differ.
    EXPECT_NE(crypto::StrToMD5(std::string("ab\0c", 4)), crypto::StrToMD5("abc"));
    EXPECT_NE(crypto::StrToMD5("张三"), crypto::StrToMD5("\xd5\xc5\xc8\xfd"));
}

TEST(Des, Fips81EcbExampleAndTheClassicBlock) {
    const std::string key("\x01\x23\x45\x67\x89\xab\xcd\xef", 8);
    EXPECT_EQ(crypto::EncryStrHex("Now is the time for all ", key),
              "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53");
    EXPECT_EQ(crypto::EncryStrHex(std::string("\x01\x23\x45\x67\x89\xab\xcd\xef", 8),
                                  std::string("\x13\x34\x57\x79\x9b\xbc\xdf\xf1", 8)),
              "85e813540f0ab405");
    EXPECT_EQ(crypto::EncryStr("Now is t", key).size(), 8u);
}

TEST(Des, TextsArePaddedToWholeBlocksEachEncryptedOnItsOwn) {
    // Nine characters: two blocks, the second "h" and seven zero bytes.
    const std::string hex = crypto::EncryStrHex("Now is th", "abcdefgh");
    EXPECT_EQ(hex, "27176663304b9404b1a2b4c402e26eaa");
    EXPECT_EQ(hex.substr(16), crypto::EncryStrHex("h", "abcdefgh"));
    EXPECT_EQ(crypto::EncryStr("", "abcdefgh"), "");
    EXPECT_EQ(crypto::EncryStrHex("", "abcdefgh"), "");
}

TEST(Des, ShortKeysArePaddedWithZerosLongKeysCutToEight) {
    // A barcode of 18 digits padded with six "0" to 24 characters, under a
    // four-character key: three blocks, 48 digits.
    const std::string sent = crypto::EncryStrHex("134567890123456789000000", "VMPK");
    EXPECT_EQ(sent, "12e7d81ce690cf259b1eaf5fc5ed11ce6a93b7cd1395c591");
    EXPECT_EQ(crypto::EncryStr("x", "VMPK"), crypto::EncryStr("x", std::string("VMPK\0\0\0\0", 8)));
    EXPECT_EQ(crypto::EncryStr("x", "abcdefghij"), crypto::EncryStr("x", "abcdefgh"));
    // Each key byte's lowest bit is DES's parity bit: "j" differs from "h" above it.
    EXPECT_NE(crypto::EncryStr("x", "abcdefghij"), crypto::EncryStr("x", "abcdefgj"));
    EXPECT_EQ(crypto::EncryStr("x", ""), crypto::EncryStr("x", std::string(8, '\0')));
}

TEST(Des, TextEndingInAZeroByteIsRefused) {
    try {
        (void)crypto::EncryStr(std::string("abc\0", 4), "key");
        FAIL() << "no exception";
    } catch (const crypto::DesTextError& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
    EXPECT_THROW((void)crypto::EncryStrHex(std::string(1, '\0'), "key"), crypto::DesTextError);
    // A zero byte inside the text is encrypted with the rest.
    EXPECT_EQ(crypto::EncryStr(std::string("a\0b", 3), "key").size(), 8u);
}

}  // namespace
