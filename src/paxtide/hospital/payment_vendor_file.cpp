/*
 * Writes and reads, with pugixml, the XML files that move a vendor's pay-way details between
 * databases. The table kDetail drives both directions: outZFMXXml writes each listed element and
 * read_detail requires each one back. Reading goes in a fixed order: parse decodes the bytes and
 * insists on a single top-level element, root_named checks its tag, and read_detail checks each
 * detail's codes and its SETXML switch document. Every refusal is a VendorFileError whose text
 * says where the fault lies.
 */
#include "paxtide/hospital/payment_vendor_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "common/utf8.h"
#include "paxtide/hospital/pay_way_switches.h"

namespace paxtide {

namespace {

// Far above any vendor's configuration; a bigger file was chosen by mistake
// and is not read into the host's memory.
constexpr std::uintmax_t kLargestFile = 32u << 20;

// The detail elements and the display names the file gives them. SETXML
// carries no name.
struct Element {
    const char* tag;
    const char* name;
    // Pointer to the VendorPayWay member that the element maps to, so one loop can both read
    // row.*column and assign it.
    std::string VendorPayWay::*column;
};
// Sets the order in which elements are written; reading looks each one up by tag, so a file with
// another order still loads, and the first missing element in this order is the one reported.
constexpr Element kDetail[] = {
    {"SETXML", nullptr, &VendorPayWay::SETXML},
    {"ZFFSBH", "支付方式编码", &VendorPayWay::ZFFSBH},
    {"ZFMXBH", "支付明细编码", &VendorPayWay::ZFMXBH},
    {"ZFMXMC", "支付明细名称", &VendorPayWay::ZFMXMC},
    {"YXBZ00", "有效标志", &VendorPayWay::YXBZ00},
};

void text_element(pugi::xml_node parent, const char* tag, const char* name,
                  std::string_view value) {
    pugi::xml_node n = parent.append_child(tag);
    if (name != nullptr) n.append_attribute("name").set_value(name);
    // Stored as text, so a SETXML switch document sits escaped inside its element rather than as
    // child elements, and read_detail gets it back as one string.
    n.text().set(std::string(value).c_str());
}

// Appends one detail row as a zffsmx element.
void outZFMXXml(pugi::xml_node parent, const VendorPayWay& row) {
    pugi::xml_node zffsmx = parent.append_child("zffsmx");
    for (const Element& e : kDetail) text_element(zffsmx, e.tag, e.name, row.*e.column);
}

std::string document_text(const pugi::xml_document& doc) {
    std::ostringstream out;
    // The declaration written is the one new_document added, since format_no_declaration only
    // stops pugixml from adding its own; elements holding only text print on one line, so
    // indentation never enters a value.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

pugi::xml_document new_document() {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    return doc;
}

// The encoding the XML declaration names, lower-cased; empty without one.
std::string declared_encoding(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return {};
    // Limits the search to the declaration; with no "?>", find gives npos and substr keeps the
    // whole text.
    const std::string_view decl = bytes.substr(0, bytes.find("?>"));
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    // Looks for the same quote that opened the value: encoding='GBK' gives GBK, which is lowered
    // to gbk.
    const std::size_t end = decl.find(decl[at], at + 1);
    if (end == std::string_view::npos) return {};
    return text::LowerCase(decl.substr(at + 1, end - at - 1));
}

bool gbk_family(const std::string& encoding) {
    return encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030" ||
           encoding == "cp936" || encoding == "x-gbk";
}

// Values come back exactly as they were written: a value of blanks stays
// blanks, a line break inside one stays as it was.
constexpr unsigned kParse = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

void parse(pugi::xml_document& doc, std::string_view bytes) {
    pugi::xml_parse_result r;
    // pugixml has no GBK decoder, so such a file is converted to UTF-8 here and parsed as UTF-8.
    if (gbk_family(declared_encoding(bytes))) {
        const std::string utf8 = text::gbk_to_utf8(bytes);
        r = doc.load_buffer(utf8.data(), utf8.size(), kParse, pugi::encoding_utf8);
    } else {
        // Other files are left to pugixml's own detection; bytes in an undeclared code page get
        // through this step and are caught by the UTF-8 check in required.
        r = doc.load_buffer(bytes.data(), bytes.size(), kParse, pugi::encoding_auto);
    }
    if (!r) {
        throw VendorFileError("导入文件不是有效的XML文件：" + std::string(r.description()) +
                              "（位置" + std::to_string(r.offset) + "）");
    }
    // Counts only element children, so a comment or the declaration may sit beside the root, while
    // no root or several roots are refused.
    std::size_t roots = 0;
    for (pugi::xml_node c : doc.children()) roots += c.type() == pugi::node_element ? 1 : 0;
    if (roots != 1) throw VendorFileError("导入文件不是有效的XML文件：应有且只有一个根节点！");
}

pugi::xml_node root_named(const pugi::xml_document& doc, const char* tag, const char* what) {
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != tag) {
        throw VendorFileError(std::string("导入文件不是") + what + "文件：根节点是<" + root.name() +
                              ">，应为<" + tag + ">！");
    }
    return root;
}

// The text of a child element that must be there.
std::string required(pugi::xml_node parent, const char* tag, const std::string& where) {
    const pugi::xml_node n = parent.child(tag);
    if (!n) throw VendorFileError("导入文件" + where + "缺少节点<" + tag + ">！");
    std::string value = n.text().get();
    if (!text::is_valid_utf8(value)) {
        throw VendorFileError("导入文件" + where + "节点<" + tag +
                              ">的编码无法识别（文件应为UTF-8或GBK编码）！");
    }
    return value;
}

// The pay way is a number in the table: "24", "-1", "2.5".
bool whole_or_decimal(std::string_view s) {
    // One leading minus is allowed; at least one digit and at most one point must follow, so "24",
    // "-1", ".5" and "5." pass, while "-", ".", "1.2.3" and "2a" fail.
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (const char c : s) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

VendorPayWay read_detail(pugi::xml_node zffsmx, const std::string& where) {
    VendorPayWay row;
    for (const Element& e : kDetail) row.*e.column = required(zffsmx, e.tag, where);
    // Codes are checked trimmed but kept as read, blanks included.
    if (text::Trim(row.ZFMXBH).empty()) {
        throw VendorFileError("导入文件" + where + "的支付明细编码<ZFMXBH>为空！");
    }
    if (!whole_or_decimal(text::Trim(row.ZFFSBH))) {
        throw VendorFileError("导入文件" + where + "的支付方式编码<ZFFSBH>不是数字！");
    }
    std::string why;
    // Only checks the switch document: the loaded switches are discarded and SETXML keeps its
    // text, and blank SETXML passes as a detail without switches.
    if (!PayWaySwitches().load(row.SETXML, &why)) {
        throw VendorFileError("导入文件" + where + "的配置信息<SETXML>不是有效的配置文档：" + why);
    }
    return row;
}

}  // namespace

std::string vendor_file_text(std::string_view CJBM00, std::string_view CJMC00,
                             const std::vector<VendorPayWay>& pay_ways) {
    pugi::xml_document doc = new_document();
    pugi::xml_node root = doc.append_child("root");
    text_element(root, "CJBM00", "厂家编码", CJBM00);
    text_element(root, "CJMC00", "厂家名称", CJMC00);
    pugi::xml_node list = root.append_child("zffsmxlist");
    for (const VendorPayWay& row : pay_ways) outZFMXXml(list, row);
    return document_text(doc);
}

std::string pay_way_file_text(const VendorPayWay& pay_way) {
    pugi::xml_document doc = new_document();
    // Appending to the document itself makes zffsmx the root, which read_pay_way_file expects.
    outZFMXXml(doc, pay_way);
    return document_text(doc);
}

VendorFile read_vendor_file(std::string_view bytes) {
    pugi::xml_document doc;
    parse(doc, bytes);
    const pugi::xml_node root = root_named(doc, "root", "厂家支付信息");
    VendorFile file;
    file.CJBM00 = required(root, "CJBM00", "");
    if (text::Trim(file.CJBM00).empty()) throw VendorFileError("导入文件的厂家编码<CJBM00>为空！");
    file.CJMC00 = required(root, "CJMC00", "");
    const pugi::xml_node list = root.child("zffsmxlist");
    if (!list) throw VendorFileError("导入文件缺少节点<zffsmxlist>！");
    for (pugi::xml_node zffsmx : list.children("zffsmx")) {
        VendorPayWay row =
            read_detail(zffsmx, "第" + std::to_string(file.pay_ways.size() + 1) + "条支付明细");
        row.CJBM00 = file.CJBM00;
        row.CJMC00 = file.CJMC00;
        // Two rows of one detail would be stopped, edited and exported as
        // one; the file is refused rather than one of them dropped.
        for (const VendorPayWay& earlier : file.pay_ways) {
            if (earlier.ZFMXBH == row.ZFMXBH) {
                throw VendorFileError("导入文件中支付明细编码[" + row.ZFMXBH + "]重复！");
            }
        }
        file.pay_ways.push_back(std::move(row));
    }
    if (file.pay_ways.empty()) throw VendorFileError("导入文件没有支付明细<zffsmx>！");
    return file;
}

VendorPayWay read_pay_way_file(std::string_view bytes) {
    pugi::xml_document doc;
    parse(doc, bytes);
    return read_detail(root_named(doc, "zffsmx", "支付明细信息"), "");
}

namespace {

std::filesystem::path file_path(const std::string& utf8) {
    // Built from a u8string so the path is read as UTF-8 on every platform, not in the narrow code
    // page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::string read_vendor_config_file(const std::string& path) {
    const std::filesystem::path p = file_path(path);
    std::error_code ec;
    // Both calls share ec: for a missing path the size check is skipped and the failed open below
    // reports it. The limit is 33554432 bytes, so a file of exactly that size still passes.
    const bool directory = std::filesystem::is_directory(p, ec);
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (!directory && !ec && size > kLargestFile) {
        throw VendorFileError("导入文件[" + path + "]过大（超过32MB），不是支付配置文件！");
    }
    std::ifstream in(p, std::ios::binary);
    if (directory || !in) throw VendorFileError("无法读取导入文件[" + path + "]！");
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw VendorFileError("无法读取导入文件[" + path + "]！");
    return content;
}

void write_vendor_config_file(const std::string& path, std::string_view text) {
    std::ofstream out(file_path(path), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after close, so a failure to open, write or flush the file ends here.
    if (!out) throw VendorFileError("无法保存文件[" + path + "]！");
}

}  // namespace paxtide
