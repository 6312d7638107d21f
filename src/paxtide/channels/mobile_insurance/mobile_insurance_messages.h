// The mobile-insurance messages of the platform client payclient.dll
// (interface types 1000 to 1002 of the side-service export): the settlement
// message push ("hop.mmpay.msg.push"), the drug-pickup state push
// ("hop.mmpay.push.drug") and the insurance e-card authorisation
// ("hop.esccard.auth.qr"). They are always exchanged with the client: there
// is no simulated reply.
#pragma once

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// The pushes: 0 pushed, -1 failed (AReCode the platform's code or "-1",
// AErrmsg its message or why). ADDLSH0 is not used.
int Exe_hop_mmpay_msg_push(db::Query& AQuery00, db::Query& AQuery01, text::Counted& ADDLSH0,
                           text::Counted& AReCode, text::Counted& AErrmsg);
int Exe_hop_mmpay_push_drug(db::Query& AQuery00, db::Query& AQuery01, text::Counted& ADDLSH0,
                            text::Counted& AReCode, text::Counted& AErrmsg);

// The e-card authorisation: 1 authorised, -1 failed. The card holder goes
// into the context (idType ... cardNo; all emptied when the reply names no
// holder), ADDLSH0 receives the hospital card number of the e-card.
int Exe_YDYBJS_Esccard(db::Query& AQuery00, db::Query& AQuery01, text::Counted& ADDLSH0,
                       text::Counted& AReCode, text::Counted& AErrmsg);

}  // namespace paxtide::channels
