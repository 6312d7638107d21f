#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/).

Each target splits its input with FuzzedDataProvider: strings are taken from
the front (a backslash followed by another character ends one), numbers from
the back, the rest is the reply. The seeds are replies as the tests know them,
laid out so that the targets read them with sensible names and numbers.
"""
import hashlib
import pathlib

HERE = pathlib.Path(__file__).resolve().parent / "corpus"


def gbk(s):
    return s.encode("gbk")


def front(s):
    """A string the provider reads from the front, then stops."""
    data = s.encode() if isinstance(s, str) else s
    return data.replace(b"\\", b"\\\\") + b"\\;"


def number(value, low, high):
    """Tail bytes that ConsumeIntegralInRange(low, high) turns into value."""
    span = high - low
    offset = value - low
    out = []
    shift = 0
    while shift < 64 and (span >> shift) > 0:
        out.append(0)
        shift += 8
    # The provider reads the last byte first, as the most significant.
    for i in range(len(out)):
        out[i] = (offset >> (8 * i)) & 0xFF
    return bytes(out)


I32 = (-(2**31), 2**31 - 1)
I64 = (-(2**63), 2**63 - 1)

YJPAY = [
    '{"errorcode":"0000","message":"","entity":{"status":2,"payOrderId":"P9","channelOrder":"C9",'
    '"mchOrderNo":"YJ0001","amount":1250,"businessType":"MZ","mchOrderId":"M1",'
    '"mchOrderTime":"20240305090001"}}',
    '{"errorcode":"0000","entity":{"status":1,"payOrderId":"P7"}}',
    '{"errorcode":"0000","entity":"{\\"status\\":2,\\"payOrderId\\":\\"P1\\"}"}',
    '{"errorcode":"0000","entity":5}',
    '{"errorcode":"0000","entity":{"status":"paid"}}',
    '{"errorcode":"0000","entity":{"status":-1.0,"refundOrderId":"R1","refundAmount":"3.5"}}',
]
JKZLDMF = [
    "<Resp><TotalFee>12.50</TotalFee><TransactionId> QD9 </TransactionId><RespCode>10000"
    "</RespCode><RespMessage>ok</RespMessage><OrderId>O1</OrderId><TradeState>SUCCESS"
    "</TradeState><OrderState>1</OrderState></Resp>",
    "<Resp><RespCode>10000",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Resp><RespCode>20000</RespCode>"
    "<RespMessage>订单不存在</RespMessage><TradeResult>FAIL</TradeResult></Resp>",
    "<html><body>502 Bad Gateway</body></html>",
]
BTPAY = [
    (False, "TradeNo", "<xml><PayCode>1</PayCode><FailMsg></FailMsg><TradeNo> T1 </TradeNo></xml>"),
    (False, "HisTradeNo", "<xml><PayCode>-1</PayCode><FailMsg>余额不足</FailMsg></xml>"),
    (False, "PayCode", "<xml><PayCode>paid</PayCode></xml>"),
    (True, "outTradeRefundNo", "<xml><code>-1</code><msg>交易失败</msg></xml>"),
    (True, "code", "<xml>  <code>1</code>    <outTradeRefundNo>4688772</outTradeRefundNo>  "
                   "<msg>null</msg></xml>"),
]
AHLEAN = [
    "#*|0000|调用成功|WX|20180101010001|500|*#",
    "#*|0000",
    "#*|0001|余额不足|*#",
    "\"#*|T01|12.50|*#",
]
AHUNION = [
    "00" + "6222000000000000000 " + "0000" + "000001" + "000000000001" + "模拟交易成功" + " " * 28,
    "05" + " " * 42 + "余额不足" + " " * 32 + "X" * 100,
    "00",
]
PAYCLIENT = [
    '{"respCode":"000000","respMsg":"交易成功","data":{"amount":"12.50"}}',
    '{"respCode":" 000000 ","respMsg":"支付成功","n":1}',
    '{"respCode":"100001","respMsg":"签名错误"}',
    '{"respCode":000000}',
]
TEXTS = [
    ("RespCode", "</RespCode>", "<Resp><RespCode> null </RespCode><RespMessage>ok</RespMessage></Resp>"),
    ("|", "*#", "#*|0000|调用成功|WX|*#"),
    ("respCode", ",", '{"respCode":"000000","respMsg":"成功","n":1.5,"o":{"a":[1,2]}}'),
    ("app", ",", "appid,secret,org001"),
]

# The SOAP services, the RB platform, the wristband vendors and the e-card.
SOAP = [
    (200, "microPay", '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
     '<soap:Body><ns2:microPayResponse xmlns:ns2="urn:x"><return>&lt;response&gt;&lt;code&gt;'
     'SUCCESS&lt;/code&gt;&lt;/response&gt;</return></ns2:microPayResponse></soap:Body>'
     '</soap:Envelope>'),
    (500, "qryPayStatus", '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
     '<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>商户未开通'
     '</faultstring></soap:Fault></soap:Body></soap:Envelope>'),
    (200, "unifyExteriorPort", '<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/">'
     '<S:Body><ns2:unifyExteriorPortResponse xmlns:ns2="http://wdzf/"><String>{"code":200}'
     '</String></ns2:unifyExteriorPortResponse></S:Body></S:Envelope>'),
    (200, "wsdl", '<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
     'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" targetNamespace="http://tempuri.org/">'
     '<wsdl:types><s:schema xmlns:s="http://www.w3.org/2001/XMLSchema" elementFormDefault='
     '"qualified" targetNamespace="http://tempuri.org/"/></wsdl:types><wsdl:service name='
     '"WSFromHospital"><wsdl:port name="WSFromHospitalSoap" binding="b"><soap:address '
     'location="http://127.0.0.1/WSFromhospital.asmx"/></wsdl:port></wsdl:service>'
     '</wsdl:definitions>'),
    (502, "reverseOrder", "<html>bad gateway</html>"),
]
RB = [
    '<?xml version="1.0" encoding="utf-8" ?>\r\n<response><result>SUCCESS</result><message>操作成功'
    '</message><data><code_message>成功</code_message><code>SUCCESS</code><channel></channel>'
    '<sign></sign><trade_no>RB1</trade_no><time_end></time_end><wt_trade_no>42</wt_trade_no>'
    '</data></response>',
    '<xml><result>SUCCESS</result><Message>交易成功</Message></xml>',
    '<response><data><code>USERPAYING</code><wt_refund_no> R9 </wt_refund_no></data>',
]
WRISTBAND = [
    '<Resp><TransactionCode></TransactionCode><RespCode>10000</RespCode><RespMessage>模拟成功'
    '</RespMessage><Data><QRUrl>https://qr/1</QRUrl><OrderId>JK-9</OrderId></Data></Resp>',
    '{"encryptType":"AES","param":{"key":"K9","url":"https://yh/pay?key=K9"},'
    '"respCode":"000000","respMsg":"处理成功","signType":"MD5"}',
    '{"code":200,"msg":"成功","payUrl":"https://qv/p/1","orderNo":"QV-1"}',
    '调用POST服务异常:HTTP 502',
]
ECARD = [
    '{"respCode":"000000","respMsg":"授权成功","data":{"idType":"01","idNo":"350102198005120011",'
    '"userName":"陈明","cardNo":"350102198005120011"}}',
    '{"respCode":"000000","data":"{\\"cardNo\\":\\"KM0100002\\",\\"birthday\\":19800512}"}',
    '{"respCode":"000000","result":{"cardNo":"C1"}}',
    '{"respCode":"100001","respMsg":"用户拒绝授权"}',
]

# The VM platform's replies.
VM = [
    '{"result":"success","faildes":"模拟支付成功","id":"VM1","channel_id":"42","posTrans":""}',
    '{"result":"fail","faildes":"模拟交易查询失败(退款)","status":"0","out_trade_no":"",'
    '"trade_no":""}',
    '{"result":"success","status":3,"id":null,"channel_id":{"a":[1,2]}}',
    '{"result":"unknown",',
]


def write(target, seeds):
    folder = HERE / target
    folder.mkdir(parents=True, exist_ok=True)
    for data in seeds:
        name = hashlib.sha1(data).hexdigest()
        (folder / name).write_bytes(data)


def main():
    write("fuzz_yjpay_reply", [front("amount") + r.encode() for r in YJPAY] +
          [front("message") + gbk('{"errorcode":"1001","message":"签名错误"}')])
    write("fuzz_jkzldmf_reply", [front("TotalFee") + r.encode() for r in JKZLDMF])
    write("fuzz_btpay_reply", [front(name) + gbk(r) + number(int(refund), 0, 255)
                               for refund, name, r in BTPAY])
    write("fuzz_ahlean_reply", [gbk(r) + number(3, 0, 40) + number(3, *I32) for r in AHLEAN])
    write("fuzz_ahunion_reply", [gbk(r) + number(0, 0, 6) for r in AHUNION])
    write("fuzz_payclient_reply", [gbk(r) + number(len(gbk(r)), *I32) for r in PAYCLIENT] +
          [gbk(PAYCLIENT[0]) + number(12, *I32)])
    write("fuzz_text_helpers", [front(a) + front(b) + gbk(r) + number(12, -8, 600) +
                                number(2, *I32) for a, b, r in TEXTS])
    write("fuzz_gbk", [gbk(r) + number(count, *I64) + number(index, -4, 400) + number(cut, 0, 300)
                       for r, cut, index, count in [
                           ("模拟交易成功 00", 5, 2, 4),
                           ("交易失败,请联系管理员！", 11, 45, 40),
                           ("·ASCII only", 3, 1, 2)]] +
         [b"\x81\x40\xfe\xfe\x80\xa1" + number(5, *I64) + number(0, -4, 400) + number(3, 0, 300)])
    write("fuzz_boundary_text", [front(gbk(c)) + front(gbk(z)) + o.encode() + number(cap, -3, 300)
                                 for c, z, o, cap in [
                                     ("0001", "医保电子凭证结算扫码", "999999", 2),
                                     ("张三", "", "接口返回码:100001 错误信息:签名错误", 10),
                                     ("", "Y", "交易成功" * 40, 255),
                                     ("X" * 200, "N", "fail", 0)]])
    write("fuzz_soap_reply", [front(op) + body.encode() + number(status, 0, 999) + number(i % 3, 0, 2)
                              for i, (status, op, body) in enumerate(SOAP)])
    write("fuzz_rb_reply", [front("trade_no") + r.encode() for r in RB])
    write("fuzz_wristband_reply", [front(n) + r.encode() for n, r in
                                   zip(["QRUrl", "respMsg", "msg", "RespCode"], WRISTBAND)])
    write("fuzz_ecard_reply", [r.encode() for r in ECARD])
    write("fuzz_vm_reply", [front(n) + r.encode() for n, r in
                            zip(["id", "status", "channel_id", "result"], VM)])


if __name__ == "__main__":
    main()
