// The pay-device switches of Login.ini: whether a payment scene is paid on
// a device (face payment at a terminal) and which device.
#pragma once

#include <string_view>

namespace medtide {

// The payment scenes that have switches of their own.
inline constexpr std::string_view kPayScenes[] = {"Pay_YBDZPZJS", "Pay_CBYJJCZ", "Pay_YSZYJJCZ",
                                                  "Pay_SFCKMZ", "Pay_SFCKZY"};

// Reads section PayParameter of Login.ini in the host folder into
// TJkxx.isDevicePay and TJkxx.macId: the scene's keys isDevicePay_<scene>
// and macId_<scene> (the scene without its "Pay_"), and the general keys
// isDevicePay and macId when the scene's flag is not "1" or the scene has
// no keys of its own. A missing file or key reads as empty.
void read_pay_device(std::string_view scene);

}  // namespace medtide
