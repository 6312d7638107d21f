// The HTTP side of the JKZLDMF platform ("健康之路当面付"): its addresses, the
// form POST every exchange uses, and the access token its refund gateway
// wants. The polling form queries through these; the channel itself uses the
// same operations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paxtide::channels {

// The address of exchange kind AKind ("0" connectivity, "1" pay or refund,
// "2" query, "3" cancel, "4" token) for direction AJFBZ00 on base address
// ABaseUrl; a configured JKZL_MZ_0n / JKZL_ZY_0n (by TJyxx.MZZYBZ) replaces
// the built address of the kinds that have one.
std::string Get_JKZLDMF_Url(std::string_view ABaseUrl, std::string_view AJFBZ00,
                            std::string_view AKind);

// Posts the form fields (each "key=value", the value UTF-8) to AUrlStr; call
// kind AFWLX00 "0" pay, "1" refund, "2" payment query, "3" refund query.
// Refund calls to the refund gateway carry an access token. A transport error
// is shown to the operator and its message text becomes the reply.
void Exe_JKZLDMF_IdHTTP_Post(std::string_view AUrlStr, const std::vector<std::string>& ADataList,
                             std::string_view AFWLX00, std::string& AOutStr);

// The connectivity check: a GET of AUrlStr; the reply (UTF-8), or the
// transport's error text when there is none.
void Exe_JKZLDMF_Service(std::string_view AUrlStr, std::string& AOutStr);

// The refund gateway's access token (empty unless TJyxx.JKZLXTKJK is "Y", or
// when the gateway gives none). The application secret is never logged.
void Get_JKZLDMF_AccessToken(std::string& AAccessToken);

// The PEM file trusted for the platform's HTTPS instead of the system store
// (hospitals whose platform certificates come from their own authority): the
// environment setting PAXTIDE_CA_FILE, empty when unset.
std::string jkzldmf_ca_file();

// The whole-exchange time-out of the platform's requests in milliseconds:
// the environment setting PAXTIDE_JKZLDMF_TIMEOUT_MS when it is a positive
// whole number, 30000 otherwise.
long jkzldmf_timeout_ms();

// Base64 with a CR LF after every 76 output characters (MIME style).
std::string base64_mime(std::string_view bytes);

}  // namespace paxtide::channels
