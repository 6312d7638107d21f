// The checks the waiting form polls for a reply.txt, and the readers that
// turn an accepted reply into values of TYbjk. A missing or unreadable reply
// only means "not yet": the checks give false and swallow every error.
//
// A reply is accepted only once it is complete: its size and time of change
// must be the same at two polls in a row (the first of them may be the one
// the waiting form makes when it appears), so that a reply the front end is
// still writing is never read half.
#pragma once

#include <string>
#include <string_view>

#include "medtide/forms/ybjk_splash_form.h"

namespace medtide::file_exchange {

// Every check and reader looks at reply.txt in ADir when it is not empty;
// else in the YBJK directory when the file is there, else in the NHJK
// directory.

// Notes the state of the reply a check on ADir would look at.
void watch_reply(std::string_view ADir);

// True when the reply is complete and its flag, upper-cased, is "TRUE"; the
// flag text is kept as TYbjk.reply_flag.
bool Check_ReplyFlag(std::string_view ADir);
// True when the reply is complete and its flag is exactly "TRUE". Only the
// directory is consulted.
bool Check_ReplyFlag_Old(std::string_view ATitle, std::string_view ASelector,
                         std::string_view ADir);

// Reads a new-style reply (the YBJK directory when it holds one, else NHJK)
// into the registered slots of TYbjk. A first line other than the interface
// code sets the reply flag "FALSE" and the type message, and nothing else.
// Logs and archives the reply when the upload dictionary's Log_Open is "Y".
void Read_ReplyFile(std::string_view ACode, std::string_view AName);
// Reads a legacy reply (ADir when not empty, else as Read_ReplyFile looks)
// into TYbjk.legacy, against the interface code of TYbjk.
void Read_ReplyFile_Old(std::string_view ATitle, std::string_view ASelector, std::string_view ADir);

// The base name the reply of the running exchange is archived under.
void set_reply_archive_name(std::string name);

// The checks above, for the waiting form.
forms::ReplyChecks& reply_checks();

}  // namespace medtide::file_exchange
