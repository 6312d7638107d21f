// The regional deposit platform client's reply to a statement download: a
// JSON object in GBK, left in the caller's 16 MiB output area. Besides the
// result members it may carry the whole statement as one string (reserve1),
// which is handed on piece by piece instead of being copied out, so that the
// statement is held only once, in the output area.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace paxtide {

// Receives the statement text of reserve1 as it is decoded, in GBK pieces.
using StatementTextSink = std::function<void(std::string_view gbk)>;

struct PreAmtReply {
    // Empty when the reply is a JSON object; otherwise why it is not.
    std::string error;
    // Top-level members, UTF-8: a string member decoded, any other value as
    // the reply writes it. Empty when absent.
    std::string errorcode, message, fileName, fileTotal;
    // entity: its string (itself a JSON text), or the text of an object.
    std::string entity;
    // Whether reserve1 was present, and its GBK length.
    bool has_statement = false;
    std::size_t statement_bytes = 0;
    // The reply as it is kept and shown (UTF-8), with the statement text
    // itself left out.
    std::string kept;
};

// Reads the reply (GBK, up to the client's terminating zero). The statement
// text goes to `statement` when one is given, and is dropped otherwise.
PreAmtReply read_preamt_reply(std::string_view gbk_reply, const StatementTextSink& statement);

// The member fileTotal of an entity text (a JSON object, possibly given as a
// string): the number of statement lines the platform reports, or -1 when
// it reports none or something that is not a whole number.
long long entity_file_total(std::string_view entity);

}  // namespace paxtide
