// Archive copies of the requests and replies of the file exchange, kept
// beside the host program for the day they were made:
// <host folder>/<log folder>/<yyyymm>/<yyyymmdd>/<base name>_request.txt and
// ..._reply.txt. An archive never fails an exchange: every error is
// swallowed.
#pragma once

#include <string>
#include <string_view>

#include "medtide/adapters/file_exchange/request_file.h"

namespace medtide::file_exchange {

// A name fit for an archive file: the characters no file name may hold
// ("\", "/", ":", "*", "?", '"', "<", ">", "|", control characters) and ".."
// become "_", so that a patient's name or an order number can never lead the
// copy out of its folder.
std::string archive_name(std::string_view name);

void Backup_RequestFile(const RequestList& ARequest, std::string_view AFolder,
                        std::string_view ABaseName);

// Copies reply.txt of the directory it was read from.
void Backup_ReplyFile(std::string_view ADir, std::string_view AFolder, std::string_view ABaseName);

// The base name of a new-style exchange: order, "_", patient name, "(",
// admission number, ")", "_", display name.
std::string new_style_base_name(std::string_view ADDLSH0);

}  // namespace medtide::file_exchange
