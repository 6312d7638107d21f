// TfrmMZSF_YBZDRQFYFS: the resend of self-pay outpatient settlements to the
// insurer. The cashier lists the self-pay settlements of a date range (sent
// or not yet sent), chooses the insurance category and its sub-centre, and
// sends every listed settlement: the procedure SP_SF_MZSF00_YBJK00 prepares
// its fee list, the settlement is marked sent, and the fee list goes to the
// insurance front end as a legacy request.txt. Each settlement is committed
// when the front end accepted it and rolled back otherwise.
//
// The exchange with the front end lives above the forms: the form asks for
// it through FeeListExchange.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hisdb.h"
#include "ui/form.h"

namespace medtide::forms {

// What the request of one settlement carries.
struct FeeListRequest {
    std::string settlement;   // yy_djlsh0
    std::string fee_lines;    // cfxms0: the number of fee-list rows
    std::string identity;     // sfzhao
    std::string name;         // xming0
    std::string sex;          // xbie00: "0" male, "1" female, else empty
    std::string birth_date;   // csrq00
    // Per fee-list row, its values in the order of the request's columns.
    std::vector<std::vector<std::string>> rows;
};

class FeeListExchange {
  public:
    virtual ~FeeListExchange();
    // Makes the exchange folders ready (created when missing, request.txt
    // and reply.txt removed). Empty when ready, else the message to show.
    virtual std::string prepare() = 0;
    // Writes request.txt. Throws platform::FileStoreError.
    virtual void write_request(const FeeListRequest& request) = 0;
    // Waits in the waiting form; OK when the front end accepted the request.
    virtual ui::ModalResult wait_for_reply() = 0;
};

// The category number of a category name: "1" 省医保, "2" 市医保 or
// 医疗保险, "3" 农合, "4" 铁路, else "0".
std::string category_number(std::string_view category);

class TfrmMZSF_YBZDRQFYFS : public ui::Form {
  public:
    TfrmMZSF_YBZDRQFYFS(hisdb* db, FeeListExchange& exchange);

    ui::Edit& dt_Begin;   // yyyy-mm-dd
    ui::Edit& dt_End;
    ui::Edit& ed_XM0000;  // name prefix
    ui::Edit& ed_SFZHAO;  // identity number
    ui::CheckBox& rb_Sent;
    ui::CheckBox& rb_NotSent;
    ui::Button& bt_Query;
    ui::Button& bt_Send;
    ui::ComboBox& cb_YBLB;  // insurance category
    ui::ComboBox& cb_FZX;   // sub-centre
    ui::Grid& DBGrid1;

    // Lists the settlements; false when the date range was refused.
    bool Query();
    void bt_SendClick();
    void cb_YBLBChange();

    // The settlement numbers listed, in grid order.
    std::vector<std::string> listed() const;

  private:
    struct Row {
        double JZDH00 = 0;
        double BRID00 = 0;
        std::string GHH000, XM0000, XB0000, CSRQ00, BRZJBH;
    };
    void load_categories();
    void choose_radio(ui::CheckBox& chosen);
    // Sends one settlement; false when its send stopped.
    bool send(const Row& row, const std::string& number);
    FeeListRequest fee_list(const Row& row, double list_id, const std::string& number);
    void rollback();

    hisdb* db_;
    FeeListExchange& exchange_;
    std::vector<std::string> centre_values_;
    std::vector<Row> rows_;
    bool choosing_ = false;
};

}  // namespace medtide::forms
