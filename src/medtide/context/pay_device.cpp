/*
 * Fills the context's device-payment flag and device id from Login.ini in the host folder,
 * preferring a scene's own keys.
 */
#include "medtide/context/pay_device.h"

#include <string>

#include "medtide/context/insurance_context.h"
#include "platform/host_folder.h"
#include "platform/ini_file.h"

namespace medtide {
namespace {

std::string pay_parameter(const std::string& key) {
    return platform::ini_read(platform::host_path("Login.ini"), "PayParameter", key, "");
}

}  // namespace

void read_pay_device(std::string_view scene) {
    constexpr std::string_view kPrefix = "Pay_";
    bool known = false;
    for (std::string_view s : kPayScenes) known = known || s == scene;
    if (known) {
        // For example, "Pay_SFCKMZ" reads isDevicePay_SFCKMZ and macId_SFCKMZ.
        const std::string suffix(scene.substr(kPrefix.size()));
        TJkxx.isDevicePay = pay_parameter("isDevicePay_" + suffix);
        TJkxx.macId = pay_parameter("macId_" + suffix);
        // Any other flag, empty included, lets the general keys overwrite both fields.
        if (TJkxx.isDevicePay == "1") return;
    }
    TJkxx.isDevicePay = pay_parameter("isDevicePay");
    TJkxx.macId = pay_parameter("macId");
}

}  // namespace medtide
