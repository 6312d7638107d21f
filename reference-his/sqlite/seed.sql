-- Seed rows for a new reference database: the payment platform dictionary
-- and the payment methods of a typical cashier's desk. Inserted only into an
-- empty database.
INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00, BZ0000) VALUES
  ('支付统一平台参数', 'PAY_Virtual_Open', 'N', 1, '模拟交易开关'),
  ('支付统一平台参数', 'PAY_Virtual_Error', 'N', 2, '模拟失败开关'),
  ('支付统一平台参数', 'PAY_Virtual_Query', 'N', 3, '模拟查询开关'),
  ('支付统一平台参数', 'Log_Open', 'Y', 4, '日志开关'),
  ('支付统一平台参数', 'serveraddr', 'http://127.0.0.1:18080/pay', 5, '平台服务地址'),
  ('支付统一平台参数', 'serveraddr_tk', 'http://127.0.0.1:18080/refund', 6, '退款服务地址'),
  ('支付统一平台参数', 'appid', 'HOSP0001', 7, '应用标识'),
  ('支付统一平台参数', 'appsecret', 'demo-secret-change-me', 8, '应用密钥'),
  ('支付统一平台参数', 'YLTKSFQYDJ', 'N,Y', 9, '退款模式(门诊,住院)'),
  ('支付统一平台参数', 'DDCXQXDDSJ', '30', 10, '订单查询取消等待秒数'),
  ('支付统一平台参数', 'MZMLZFFS', '0', 11, '门诊模拟支付方式'),
  ('支付统一平台参数', 'ZYMLZFFS', '0', 12, '住院模拟支付方式'),
  ('支付统一平台参数', 'orgCode', '450000001', 13, '机构编码'),
  ('支付统一平台参数', 'Not_Refund_ZFQDBM', 'ZHLDZF', 14, '不可退款渠道'),
  ('福建预交金统一平台', 'Open_MZ', 'N', 1, '门诊预交金平台开关'),
  ('福建预交金统一平台', 'Open_ZY', 'N', 2, '住院预交金平台开关'),
  ('福建预交金统一平台', 'Log_Open', 'Y', 3, '日志开关'),
  ('移动医保结算参数', 'Open_MZ', 'N', 1, '门诊移动医保开关'),
  ('移动医保结算参数', 'Open_ZY', 'N', 2, '住院移动医保开关'),
  ('移动医保结算参数', 'Log_Open', 'Y', 3, '日志开关');

INSERT INTO BM_ZFFS00 (ZFFSBH, ZFFSMC) VALUES
  (1, '现金'),
  (8, '银行卡'),
  (24, '微信扫码'),
  (25, '支付宝扫码'),
  (28, '聚合扫码');
