/*
 * Looks up a multi-point settlement interface number in a fixed table and returns either its
 * display name or its flag. A number missing from the table falls back to one placeholder entry.
 */
#include "medtide/context/interface_names.h"

namespace medtide {
namespace {

struct InterfaceName {
    double number;
    std::string_view name;
    std::string_view flag;
};

constexpr InterfaceName kNames[] = {
    {20011, "门诊刷卡[诊间结算]", "Y"},
    {20017, "医保信息查询[诊间结算]", "Y"},
    {20012, "门诊挂号[诊间结算]", "Y"},
    {20013, "门诊挂号冲销[诊间结算]", "Y"},
    {20014, "门诊收费[诊间结算]", "N"},
    {20015, "门诊收费冲销[诊间结算]", "Y"},
    {20020, "个人医保信息查询[床边结算]", "Y"},
    {20021, "住院刷卡[床边结算]", "Y"},
    {20022, "入院登记[床边结算]", "Y"},
    {20023, "入院登记冲销[床边结算]", "Y"},
    {20024, "住院预结算[床边结算]", "N"},
    {20025, "住院收费[床边结算]", "N"},
    {20026, "住院收费冲销[床边结算]", "Y"},
    {20027, "出院登记[床边结算]", "Y"},
    {20028, "出院登记冲销[床边结算]", "Y"},
    {20001, "门诊交易查询[诊间结算]", "Y"},
    {20002, "门诊收费明细查询[诊间结算]", "Y"},
    {20003, "住院交易查询[床边结算]", "Y"},
    {20004, "住院收费明细查询[床边结算]", "Y"},
    {5001, "日清单上传[单条]", "Y"},
    {5002, "日清单上传[批量]", "Y"},
    {5003, "日清单上传[冲销]", "Y"},
    {20016, "诊间充值[诊间结算]", "Y"},
};

constexpr InterfaceName kUnknown = {0, "未明确定义", "N"};

}  // namespace

// The search compares doubles exactly and stops at the first match. For example, 20014 with
// selector "0" gives its name, with "1" or "" gives "N", and 12345 gives the placeholder.
std::string Get_DDJS_JKMC(double AJKLXBH, std::string_view ASelector) {
    const InterfaceName* found = &kUnknown;
    for (const InterfaceName& entry : kNames) {
        if (entry.number == AJKLXBH) {
            found = &entry;
            break;
        }
    }
    return std::string(ASelector == "0" ? found->name : found->flag);
}

}  // namespace medtide
