// The form POST of the HTTP channels and vendors: fields "key=value" sent as
// application/x-www-form-urlencoded with UTF-8 values, to a peer verified as
// every HTTPS platform is (peer_settings.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"

namespace paxtide::channels {

// Posts the fields (each "key=value"; the text after the first "=" is the
// value) to url; extra headers go with them. Never throws: the response says
// how it went.
platform::HttpResponse post_form(std::string_view url, const std::vector<std::string>& fields,
                                 long timeout_ms, const platform::HttpHeaders& extra = {});

}  // namespace paxtide::channels
