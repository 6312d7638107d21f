/*
 * Builds the platform's XML requests as CRLF-separated lines: the declaration, the opening Pay,
 * request and Header tags, the header content, the Body content and the closing tags. The payment
 * copies the order rows' ready-made snippets. The query writes its own escaped elements, then
 * repeats selected body snippets.
 */
#include "paxtide/channels/yl/yl_request.h"

#include <algorithm>
#include <array>

#include "common/text_helpers.h"

namespace paxtide::channels::yl {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"gbk\" ?>";

// The body rows the query repeats from the payment.
constexpr std::array<std::string_view, 8> kQueriedBodyFields = {
    "pay_way",     "card_no",       "card_type",  "account_type",
    "operator_id", "operator_name", "patient_id", "charge_type"};

// Accumulates the document; str() works only on an rvalue and moves the text out, so a Document is
// finished once it is read.
class Document {
  public:
    Document& line(std::string_view text) {
        text_ += text;
        text_ += kLineEnd;
        return *this;
    }
    // An element whose value comes from the hospital's settings or the
    // order: escaped, so that no value can change the document's shape.
    Document& element(std::string_view name, std::string_view value) {
        return line("<" + std::string(name) + ">" + text::xml_escape(value) + "</" +
                    std::string(name) + ">");
    }
    std::string str() && { return std::move(text_); }

  private:
    std::string text_;
};

// The row's group name is lowered before comparing, so "Header" and "HEADER" both match; the group
// argument must already be lowercase.
bool in_group(const FieldRow& row, std::string_view group) {
    return text::LowerCase(row.CSLXMC) == group;
}

bool sent(const FieldRow& row) {
    return row.FSLX00 == "0" || row.FSLX00 == "2";
}

void open(Document& d) {
    d.line(kDeclaration).line("<Pay>").line("<request>").line("<Header>");
}

void close(Document& d) {
    d.line("</Body>").line("</request>").line("</Pay>");
}

}  // namespace

std::string payment_document(const std::vector<FieldRow>& order) {
    Document d;
    open(d);
    for (const FieldRow& row : order) {
        // Snippets go in trimmed but unescaped, since they are already XML.
        if (sent(row) && in_group(row, "header")) d.line(text::Trim(row.XML000));
    }
    d.line("</Header>").line("<Body>");
    for (const FieldRow& row : order) {
        if (sent(row) && in_group(row, "body")) d.line(text::Trim(row.XML000));
    }
    close(d);
    return std::move(d).str();
}

std::string query_document(const std::vector<FieldRow>& order, std::string_view serial,
                           std::string_view direction, std::string_view sign) {
    Document d;
    open(d);
    d.element("funid", kQueryFunction).element("sign", sign);
    d.line("</Header>").line("<Body>");
    d.element("serial_no", serial).element("trade_type", direction);
    // Direction "1" writes refund_no; any other value, for example "0", writes charge_no.
    d.element(direction == "1" ? "refund_no" : "charge_no", serial);
    for (const FieldRow& row : order) {
        // Unlike the payment, the query has no FSLX00 check: a matching body row is repeated
        // whatever its send flag.
        if (!in_group(row, "body")) continue;
        if (std::find(kQueriedBodyFields.begin(), kQueriedBodyFields.end(), row.ZDBM00) !=
            kQueriedBodyFields.end()) {
            d.line(text::Trim(row.XML000));
        }
    }
    close(d);
    return std::move(d).str();
}

}  // namespace paxtide::channels::yl
