// The insurance library's exports for the sample host: the same calling
// machinery as the payment table, with the host texts the upload entry points
// take built the way the HIS lays out its strings.
#pragma once

#include <string>
#include <vector>

#include "export_table.h"

namespace hisdesk {

// The seven exports of the insurance library with their argument names.
const std::vector<ExportInfo>& medtide_exports();
const ExportInfo* find_medtide_export(const std::string& name);

}  // namespace hisdesk
