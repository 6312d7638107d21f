// The YH vendor's answers in local simulation (SFBDMNCS "Y" without the
// manual-reply form): a sample card and the transaction replies by interface
// number. The sample person is made up.
#pragma once

#include <string>

namespace medtide::adapters::sic {

// A card reply with the device-card fields and a qualification object.
std::string simulated_card_reply();

// The transaction reply of an interface number: a sample of base data for
// 20021, a refusal with code "9799" for 20022, a reversal for 20023, a
// settlement for 20024 and 20025, a discharge for 20027, and a plain success
// for any other number; all but 20022 with retCode "0000".
std::string simulated_trans_reply(double interface_number);

// The built-in success of a self-paying patient's transaction, which never
// reaches the insurer.
std::string self_pay_trans_reply();

// The reversal of a mobile settlement in simulation: the platform does not
// know the payment.
std::string simulated_mobile_cancel_reply();

}  // namespace medtide::adapters::sic
