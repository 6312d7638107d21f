// Reading the social-security card through fzyktclient.dll, for the card
// number of interface 20017 when the settings' Open_ReadCard is "Q": open the
// reader, read by kind, close the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace medtide::adapters::fzykt {

// The areas the library writes into, in bytes. The library is not told
// their sizes: it writes up to this many bytes, a field as long as its area
// without its terminating zero, so each area here has one byte more and its
// text is read up to this size. The message area and the card fields are the
// library's own sizes; the others are large enough for what they hold.
inline constexpr std::size_t kMessageArea = 1025;
inline constexpr std::size_t kDeviceHandleArea = 64;
inline constexpr std::size_t kWorkArea = 1025;
inline constexpr std::size_t kCardNumberArea = 64;
inline constexpr std::size_t kIdentifierArea = 34;
inline constexpr std::size_t kIssuerArea = 64;
inline constexpr std::size_t kIssueDateArea = 16;
inline constexpr std::size_t kCardTypeArea = 8;
inline constexpr std::size_t kNameArea = 31;
inline constexpr std::size_t kSexArea = 2;
inline constexpr std::size_t kBirthDateArea = 8;
inline constexpr std::size_t kAddressArea = 71;
inline constexpr std::size_t kCompanyArea = 81;
inline constexpr std::size_t kTelephoneArea = 21;

// The card code the reads ask for.
inline constexpr std::string_view kCardCode = "0006";

struct ReaderSettings {
    int32_t device_type = 0;
    int32_t port = 0;
    int32_t baud = 0;
    std::string region;
};

// Kind "1": the card number; "2": card number, "#", identifier; "3": "###",
// card number, "#", then name, second name, sex, birth date, address,
// company and telephone, each followed by "#" but the last. Returns 0 when
// the reader was opened, read and closed, else -1. AMessage holds the
// library's trimmed message of the step that failed, or of the last step.
int32_t Exe_fzykt_ReadCard(std::string_view AKind, const ReaderSettings& reader,
                           std::string& AResult, std::string& AMessage);

// What the settlement flow reads: kind "1" with the reader settings of the
// context; the card number when the reading succeeded, "" otherwise, and the
// message cut to 255 bytes.
std::string read_card_number(std::string& AMessage);

}  // namespace medtide::adapters::fzykt
