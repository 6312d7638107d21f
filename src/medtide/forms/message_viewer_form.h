// TFrmYBJKShowJkXX: the viewer of an inpatient order's interface messages:
// the items sent and returned, and the patient's insurance details, each
// with code, name, value sent and value returned. It only shows.
#pragma once

#include <string_view>

#include "hisdb.h"
#include "ui/form.h"

namespace medtide::forms {

class TFrmYBJKShowJkXX : public ui::Form {
  public:
    explicit TFrmYBJKShowJkXX(hisdb* db);

    ui::Panel& TabSheet1;
    ui::Label& lb_Tab;
    ui::Label& lb_JKXX;
    ui::Grid& DBGrid_JKXX;
    ui::Label& lb_CBXX;
    ui::Grid& DBGrid_CBXX;

    // Reads the order's items into both grids.
    void SetDDLSH0(std::string_view ADDLSH0);

  private:
    hisdb* db_;
};

}  // namespace medtide::forms
