// The exchange of the outpatient resend form with the insurance front end:
// the legacy request "[yjjzsf]" of one settlement's fee list in the YBJK
// directory, and the waiting form with its legacy timer.
#pragma once

#include "hisdb.h"
#include "medtide/adapters/file_exchange/request_file.h"
#include "medtide/forms/outpatient_resend_form.h"

namespace medtide::file_exchange {

// The lines of request.txt for one settlement.
RequestList fee_list_request(const forms::FeeListRequest& request);

class OutpatientFeeExchange : public forms::FeeListExchange {
  public:
    // The YBJK directory must exist or be creatable, and so must the NHJK
    // directory when it is another; request.txt and reply.txt are removed
    // from both.
    std::string prepare() override;
    void write_request(const forms::FeeListRequest& request) override;
    ui::ModalResult wait_for_reply() override;
};

// Shows the resend form until the cashier closes it.
void show_outpatient_resend(hisdb* db);

}  // namespace medtide::file_exchange
