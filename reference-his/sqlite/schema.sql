-- Reference hospital database (SQLite): the tables, views and dictionaries
-- the payment library reads. Statements are idempotent so that an existing
-- database can be brought up to date.

-- General dictionary: one row per key of a named dictionary.
CREATE TABLE IF NOT EXISTS BM_TYZD00 (
  ZDMC00 VARCHAR(100) NOT NULL,   -- dictionary name
  BH0000 VARCHAR(100) NOT NULL,   -- key
  MC0000 VARCHAR(2000),           -- value
  XSXH00 INTEGER DEFAULT 0,       -- display order
  BZ0000 VARCHAR(200)             -- remark
);
CREATE INDEX IF NOT EXISTS IX_BM_TYZD00 ON BM_TYZD00 (ZDMC00, BH0000);

-- Payment methods of the cashier's desk with each method's own platform
-- settings, outpatient (MZ) and inpatient (ZY).
CREATE TABLE IF NOT EXISTS BM_ZFFS00 (
  ZFFSBH NUMERIC PRIMARY KEY,     -- payment method number
  ZFFSMC VARCHAR(40) NOT NULL,    -- name
  MZJKQY CHAR(1) DEFAULT '0',     -- "1": use this row's platform settings
  MZCJBM VARCHAR(20),             -- vendor code
  MZQRYM CHAR(1) DEFAULT '0',
  MZYLTK CHAR(1) DEFAULT '0',
  MZFWDZ VARCHAR(200),            -- service address
  MZYYID VARCHAR(100),            -- application id
  MZYYMM VARCHAR(200),            -- application key
  MZJYBM VARCHAR(40),             -- transaction code
  ZYJKQY CHAR(1) DEFAULT '0',
  ZYCJBM VARCHAR(20),
  ZYQRYM CHAR(1) DEFAULT '0',
  ZYYLTK CHAR(1) DEFAULT '0',
  ZYFWDZ VARCHAR(200),
  ZYYYID VARCHAR(100),
  ZYYYMM VARCHAR(200),
  ZYJYBM VARCHAR(40),
  TYBZ00 CHAR(1) DEFAULT '0'      -- "1": retired
);

DROP VIEW IF EXISTS VW_SF_BRZFFS;
CREATE VIEW VW_SF_BRZFFS AS
  SELECT ZFFSBH, ZFFSMC, MZJKQY, MZCJBM, MZQRYM, MZYLTK, MZFWDZ, MZYYID, MZYYMM, MZJYBM,
         ZYJKQY, ZYCJBM, ZYQRYM, ZYYLTK, ZYFWDZ, ZYYYID, ZYYYMM, ZYJYBM
    FROM BM_ZFFS00
   WHERE TYBZ00 = '0';

-- The payment methods by number and name, as the deposit confirmation joins
-- the vendors' pay-way details to them.
DROP VIEW IF EXISTS BM_BRZFFS;
CREATE VIEW BM_BRZFFS AS
  SELECT ZFFSBH, ZFFSMC, TYBZ00
    FROM BM_ZFFS00;

-- Hospital information: the hospital id the payment platforms know us by.
CREATE TABLE IF NOT EXISTS BM_YYXX00 (
  YYID00 VARCHAR(50) PRIMARY KEY, -- hospital id
  YYMC00 VARCHAR(100)             -- hospital name
);

-- Patients.
CREATE TABLE IF NOT EXISTS BM_BRXXB0 (
  BRID00 NUMERIC PRIMARY KEY,     -- patient id
  BRBLH0 VARCHAR(20),             -- medical record number
  YBKH00 VARCHAR(40),             -- insurance card number
  YBID00 VARCHAR(40),             -- insurance id
  BRXM00 VARCHAR(40),             -- name
  BRXB00 VARCHAR(4),              -- sex
  BRCSRQ VARCHAR(10),             -- date of birth yyyy-mm-dd
  BRZJLX VARCHAR(4),              -- identity document kind
  BRZJBH VARCHAR(40),             -- identity document number
  BRDH00 VARCHAR(20),             -- telephone
  BRLXXM VARCHAR(40),             -- contact person
  BRLXDZ VARCHAR(200),            -- contact address
  BRLXDH VARCHAR(20),             -- contact telephone
  FBBH00 INTEGER DEFAULT 0,       -- fee category
  YBLB00 VARCHAR(10),             -- insurance kind
  YBBRLB VARCHAR(10)              -- insured person category
);

-- Patient cards; ZT0000 '1' is the active card.
CREATE TABLE IF NOT EXISTS IC_YHXX00 (
  BRID00 NUMERIC NOT NULL,
  ICKH00 VARCHAR(40),             -- card number
  ICKNBH VARCHAR(40),             -- card internal number
  KMH000 VARCHAR(40),             -- card face number
  KLDH00 VARCHAR(10),             -- card kind
  ICKSX0 VARCHAR(10),             -- card attribute
  ZT0000 CHAR(1) DEFAULT '1'      -- state: '1' active
);
CREATE INDEX IF NOT EXISTS IX_IC_YHXX00 ON IC_YHXX00 (BRID00, ZT0000);

-- Admissions. ZYH000 is a CHAR(12) column on older systems (5.0, 7.0), so
-- their admission numbers are stored padded with blanks; 9.0 stores them as
-- typed.
CREATE TABLE IF NOT EXISTS ZY_BRXXB0 (
  ZYID00 NUMERIC PRIMARY KEY,     -- admission id
  ZYH000 CHAR(12),                -- admission number
  BRID00 NUMERIC NOT NULL,        -- patient id
  YBZYH0 VARCHAR(40),             -- insurance admission number
  RYRQ00 VARCHAR(10),             -- admission date
  RYSJ00 VARCHAR(8),              -- admission time
  RYLB00 VARCHAR(10),             -- admission kind
  RYBQ00 NUMERIC,                 -- ward on admission
  DQBQ00 NUMERIC,                 -- current ward
  RYCWH0 VARCHAR(20),             -- bed
  CYRQ00 VARCHAR(10),             -- discharge date
  CYSJ00 VARCHAR(8),              -- discharge time
  FBBH00 INTEGER DEFAULT 0,       -- fee category of the admission
  TYJE00 NUMERIC DEFAULT 0        -- refund amount held for the discharge settlement
);
CREATE INDEX IF NOT EXISTS IX_ZY_BRXXB0_ZYH000 ON ZY_BRXXB0 (ZYH000);

-- Employees (operators).
CREATE TABLE IF NOT EXISTS BM_YGBM00 (
  YGBH00 NUMERIC PRIMARY KEY,     -- employee number
  ZWXM00 VARCHAR(40),             -- name
  XB0000 VARCHAR(4),              -- sex
  XKH000 VARCHAR(40),             -- licence number
  BMBH00 NUMERIC,                 -- department
  BMMC00 VARCHAR(100),            -- department name
  YSZJHM VARCHAR(40)              -- identity document number
);

-- Patient accounts: TYJE00 is the refund amount held while a refund is on
-- its way back through the payment channel.
CREATE TABLE IF NOT EXISTS SF_BRZHXX (
  BRID00 NUMERIC PRIMARY KEY,
  ZHYE00 NUMERIC DEFAULT 0,       -- balance
  TYJE00 NUMERIC DEFAULT 0        -- refund amount held
);

-- Payment documents, outpatient and inpatient.
CREATE TABLE IF NOT EXISTS SF_BRJFB0 (
  DJH000 NUMERIC PRIMARY KEY,     -- payment document number
  BRID00 NUMERIC NOT NULL,
  GHID00 NUMERIC,                 -- registration id
  ZFFS00 NUMERIC,                 -- payment method
  ZFMXBH VARCHAR(10),             -- payment detail code
  JFJE00 NUMERIC,                 -- amount
  JYLXMC VARCHAR(100),            -- transaction kind text
  JFRQ00 VARCHAR(10),
  JFSJ00 VARCHAR(8),
  ZFFSMC VARCHAR(40),             -- payment method name
  JYLSH0 VARCHAR(60),             -- platform serial
  YKTSH0 VARCHAR(60),             -- channel serial
  JGBM00 VARCHAR(40),             -- transaction kind code
  JGMC00 VARCHAR(100),            -- transaction kind name
  DDLSH0 VARCHAR(50),             -- order serial of the payment log
  SHH000 VARCHAR(20)              -- channel code
);
CREATE TABLE IF NOT EXISTS ZY_BRJFB0 (
  DJH000 NUMERIC PRIMARY KEY,
  BRID00 NUMERIC NOT NULL,
  ZYID00 NUMERIC,                 -- admission id
  ZFFS00 NUMERIC,
  ZFMXBH VARCHAR(10),
  JFJE00 NUMERIC,
  JYLXMC VARCHAR(100),
  JFRQ00 VARCHAR(10),
  JFSJ00 VARCHAR(8),
  ZFFSMC VARCHAR(40),             -- payment method name
  JYLSH0 VARCHAR(60),             -- platform serial
  YKTSH0 VARCHAR(60),             -- channel serial
  JGBM00 VARCHAR(40),             -- transaction kind code
  JGMC00 VARCHAR(100),            -- transaction kind name
  DDLSH0 VARCHAR(50),             -- order serial of the payment log
  SHH000 VARCHAR(20)              -- channel code
);

-- Payment detail codes (the sub-methods of a payment method).
CREATE TABLE IF NOT EXISTS BM_ZFFSMX (
  ZFMXBH VARCHAR(10) PRIMARY KEY, -- payment detail code
  ZFMXMC VARCHAR(40),             -- name
  ZFFSBH NUMERIC,                 -- payment method it belongs to
  TYBZ00 CHAR(1) DEFAULT '0'      -- '1': retired
);

-- Payment channels and the reply code each one answers for a completed
-- payment; XTCSZM is the parameter letter a caller may use for it.
CREATE TABLE IF NOT EXISTS BM_ZFQD00 (
  ZFQDBM VARCHAR(20) PRIMARY KEY, -- channel code
  ZFQDMC VARCHAR(60),             -- name
  CGXYBM VARCHAR(20),             -- reply code of a paid transaction
  XTCSZM VARCHAR(10)              -- parameter letter
);

-- Interface types: display name and the platform's transaction type code.
CREATE TABLE IF NOT EXISTS BM_ZFJKLX (
  JKLXBH NUMERIC PRIMARY KEY,     -- interface type number
  JKLXMC VARCHAR(100),            -- display name
  TRANSTYPE VARCHAR(60)           -- transaction type code
);

-- Which channel serves an interface type, per side (MZZYBZ), payment method
-- (ZFFS00, 0 = any) and direction (JFBZ00, NULL = both). The most specific
-- row wins.
CREATE TABLE IF NOT EXISTS BM_ZFQDPZ (
  MZZYBZ CHAR(1) NOT NULL,
  JKLXBH NUMERIC NOT NULL,
  ZFFS00 NUMERIC DEFAULT 0,
  JFBZ00 CHAR(1),
  ZFQDBM VARCHAR(20) NOT NULL
);

-- Payment log header: one row per order. The registration procedures create
-- it; the library records every request, reply and state change on it.
CREATE TABLE IF NOT EXISTS BM_ZFRZ00 (
  DDLSH0 VARCHAR(50) PRIMARY KEY, -- order serial
  BRID00 NUMERIC,                 -- patient id
  MZZYBZ CHAR(1),                 -- '0' outpatient, '1' inpatient
  JKLXBH NUMERIC,                 -- interface type
  JFBZ00 CHAR(1),                 -- '0' pay, '1' refund
  DJH000 NUMERIC,                 -- payment document number
  ZFFS00 NUMERIC,                 -- payment method
  ZFFSMC VARCHAR(40),
  ZFMXBH VARCHAR(10),             -- payment detail code
  ZFQDBM VARCHAR(20),             -- channel code
  JFJE00 NUMERIC,                 -- amount
  ZYGHID NUMERIC,                 -- registration or admission id
  ZYHGHH VARCHAR(40),             -- registration or admission number
  CZY000 NUMERIC,                 -- operator
  CZYXM0 VARCHAR(40),
  JZDH00 NUMERIC,
  YJDH00 NUMERIC,
  FKTM00 VARCHAR(100),            -- payer's barcode
  TKDDH0 VARCHAR(50),             -- order refunded
  INCS00 VARCHAR(2000),           -- request sent
  OUTCS0 VARCHAR(2000),           -- reply
  JKXYBM VARCHAR(50),             -- reply code
  JKXYXX VARCHAR(300),            -- reply message
  BZ0000 VARCHAR(200),            -- remark
  JXCXCS VARCHAR(1000),           -- last transaction-query reply
  DDCXCS VARCHAR(1000),           -- last order-query reply
  JYCXBM VARCHAR(20),
  JYCXMC VARCHAR(50),
  ZFZTBM VARCHAR(20),
  ZFZTMC VARCHAR(50),
  QDZTBM VARCHAR(20),
  QDZTMC VARCHAR(50),
  ZXZTBZ CHAR(1) DEFAULT '0',     -- execution flag
  TQTK00 CHAR(1),                 -- '1' refunded inside the hospital first
  JYLXMC VARCHAR(100),            -- transaction kind text
  TKJYLX VARCHAR(2),              -- refund hold: 'DJ' held, 'JD' released
  TKDJJE NUMERIC DEFAULT 0,       -- refund amount held
  JYLSH0 VARCHAR(60),
  YKTSH0 VARCHAR(60),
  JGBM00 VARCHAR(40),
  JGMC00 VARCHAR(100),
  JFRQ00 VARCHAR(10),
  JFSJ00 VARCHAR(8),
  PTDDH0 VARCHAR(60),
  ZFQD00 VARCHAR(20),
  PTGZH0 VARCHAR(60),
  YHJYXX VARCHAR(2000),
  CZRQ00 VARCHAR(19)              -- registration time
);

-- Payment log detail: one row per message field of an order.
CREATE TABLE IF NOT EXISTS BM_ZFRZMX (
  DDLSH0 VARCHAR(50) NOT NULL,    -- order serial
  CSLXMC VARCHAR(20),             -- field group: main, param, extra, xml ...
  ZDBM00 VARCHAR(60) NOT NULL,    -- field key as spelled in the message
  ZDSM00 VARCHAR(100),            -- description
  VALUE0 VARCHAR(100),            -- value to send
  FSLX00 CHAR(1),                 -- '0' sent, '1' and '2' returned
  MXID00 INTEGER,                 -- order within the message
  BWCD00 INTEGER,                 -- width in fixed-width messages
  SFJM00 CHAR(1),
  JKFHZ0 VARCHAR(100),            -- value returned
  XML000 VARCHAR(2000)            -- the field as an element-tagged snippet
);
CREATE INDEX IF NOT EXISTS IX_BM_ZFRZMX ON BM_ZFRZMX (DDLSH0, ZDBM00);

-- Sequences: the hisdb SQLite backend keeps each as a row (last number
-- handed out); declared here so the seed can start them.
CREATE TABLE IF NOT EXISTS hisdb_sequences (
  name TEXT PRIMARY KEY COLLATE NOCASE,
  value INTEGER NOT NULL
);

-- The unified payment platform's result of an order: written by the platform
-- itself (over its own connection) once it has settled the order; the
-- payment library copies it onto the payment document and the log header.
--
-- The three-pay entry keeps each caller's request here too, in a row of its
-- own numbered from SQ_BM_ZFPTCS_NBID00 (only NBID00 and JKQQCS filled); the
-- registration procedures get that number.
CREATE TABLE IF NOT EXISTS BM_ZFPTCS (
  DDLSH0 VARCHAR(50) UNIQUE,      -- order serial (platform result rows)
  ZFFSBH NUMERIC,                 -- payment method the platform settled with
  ZFFSMC VARCHAR(40),
  PTLSH0 VARCHAR(60),             -- platform serial
  QDLSH0 VARCHAR(60),             -- channel serial
  QDLX00 VARCHAR(20),             -- channel kind
  CZLX00 VARCHAR(2),              -- bank operation kind '01'..'09'
  CZRQ00 VARCHAR(10),             -- settlement date
  CZSJ00 VARCHAR(8),              -- settlement time
  YHSKXX VARCHAR(2000),           -- bank card information
  NOTES0 VARCHAR(400),
  NBID00 VARCHAR(20) UNIQUE,      -- number of a three-pay request
  JKQQCS VARCHAR(4000)            -- the three-pay request text
);

INSERT OR IGNORE INTO hisdb_sequences (name, value) VALUES ('SQ_BM_ZFPTCS_NBID00', 0);

-- Functions of the bank terminals' vendors, keyed by the interface type as
-- text: the settlement report of type 99 reads its transaction type here.
CREATE TABLE IF NOT EXISTS BM_TYCJBM (
  CJBM00 VARCHAR(20) PRIMARY KEY,
  FUNCMC VARCHAR(60),             -- transaction type
  CJMC00 VARCHAR(60),             -- vendor
  EXEDLL VARCHAR(100),            -- library; 'virtual' answers with a simulated success
  JKLX00 VARCHAR(20)              -- interface kind
);

-- The message fields of the platform: the field rows (BM_ZFRZMX) the
-- registration procedure creates for an order, per interface type (0: every
-- type) and direction. SJLY00 names where the value comes from: a
-- registration input (DDLSH0, TKDDH0, JFJE00, FKTM00, BRID00, BRXM00,
-- ZYGHID, ZYHGHH, CZY000, CZYXM0, ZFFS00, ZFFSMC, JKLXMC, YYID00, INCS00,
-- JZDH00, YJDH00, MZZYBZ), or '=' followed by a fixed value.
CREATE TABLE IF NOT EXISTS BM_ZFRZMB (
  JKLXBH NUMERIC NOT NULL,
  JFBZ00 CHAR(1) NOT NULL,        -- '0' pay, '1' refund
  CSLXMC VARCHAR(20) NOT NULL,    -- field group: 'param' or 'extra'
  MXID00 INTEGER NOT NULL,        -- order within the group
  ZDBM00 VARCHAR(60) NOT NULL,    -- field key
  ZDSM00 VARCHAR(100),            -- description
  SJLY00 VARCHAR(100)             -- value source
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_BM_ZFRZMB ON BM_ZFRZMB (JKLXBH, JFBZ00, CSLXMC, ZDBM00);

-- Deposit accounts of admissions (prepaid account type '02'); outpatient
-- accounts (type '01') are SF_BRZHXX.
CREATE TABLE IF NOT EXISTS ZY_YJJZH0 (
  ZYID00 NUMERIC PRIMARY KEY,     -- admission id
  BRID00 NUMERIC,
  ZHYE00 NUMERIC DEFAULT 0        -- balance
);

-- Journal of the prepaid accounts: one row per top-up or withdrawal.
CREATE TABLE IF NOT EXISTS BM_YJJLS0 (
  JYLSH0 VARCHAR(30) PRIMARY KEY, -- trace number
  JYLX00 VARCHAR(2) NOT NULL,     -- 'CZ' top-up, 'TK' withdrawal
  ZHLX00 VARCHAR(2),              -- account type '01' outpatient, '02' admission
  KLX000 VARCHAR(2),              -- card type
  KH0000 VARCHAR(40),             -- card or admission number
  BRID00 NUMERIC,
  ZYID00 NUMERIC,
  CZLX00 VARCHAR(2),              -- deposit or withdrawal type
  QDLX00 VARCHAR(2),              -- channel type
  TKJYLX VARCHAR(2),              -- withdrawal kind
  JYJE00 NUMERIC,                 -- amount (withdrawals negative)
  ZHYE00 NUMERIC,                 -- balance afterwards
  WBDDH0 VARCHAR(50) NOT NULL,    -- order serial of the payment
  POSJY0 VARCHAR(2000),           -- bank terminal transaction
  CZY000 VARCHAR(20),
  CZYXM0 VARCHAR(40),
  BZ0000 VARCHAR(400),
  JYSJ00 VARCHAR(19)              -- booking time
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_BM_YJJLS0 ON BM_YJJLS0 (JYLX00, WBDDH0);

-- POS journal of the cashier's desks: bank-card payments with the card
-- information the platform returned, for the daily reconciliation.
CREATE TABLE IF NOT EXISTS SF_POSLSZ (
  DDLSH0 VARCHAR(50) PRIMARY KEY, -- order serial
  MZZYBZ CHAR(1),
  JFBZ00 CHAR(1),
  ZFFSBH NUMERIC,
  BRID00 NUMERIC,
  BRXM00 VARCHAR(40),
  ZYID00 NUMERIC,
  ZYH000 VARCHAR(40),
  CZY000 NUMERIC,
  CZYXM0 VARCHAR(40),
  CZYKS0 NUMERIC,
  DJH000 NUMERIC,                 -- payment document
  JFJE00 NUMERIC,
  YHJYXX VARCHAR(2000),           -- bank card information
  BYRC00 VARCHAR(200),
  QDCJBM VARCHAR(20),             -- channel
  DJSJ00 VARCHAR(19)              -- journal time
);

-- The bank part of a filing or admission deposit paid through the platform
-- client, booked by SP_SF_PAY_OTHER once the order is confirmed: one row per
-- order serial.
CREATE TABLE IF NOT EXISTS SF_YHJFDJ (
  DDLSH0 VARCHAR(50) PRIMARY KEY, -- order serial
  MZZYBZ CHAR(1),
  JFBZ00 CHAR(1),
  ZFFSBH NUMERIC,                 -- payment method
  ZFMXBH VARCHAR(10),             -- payment detail
  BRID00 NUMERIC,
  BRXM00 VARCHAR(40),
  ZYGHID NUMERIC,                 -- visit or admission id
  ZYHGHH VARCHAR(40),             -- visit or admission number
  CZY000 NUMERIC,
  CZYXM0 VARCHAR(40),
  CZYKS0 NUMERIC,
  DJH000 NUMERIC,                 -- the filing's or deposit's document
  JFJE00 NUMERIC,
  YHJYXX VARCHAR(2000),           -- bank transaction information
  BYRC00 VARCHAR(200),
  QDCJBM VARCHAR(20),             -- channel
  DJSJ00 VARCHAR(19)              -- booking time
);

-- Settled transactions of the YJPAY channel, for reconciliation with the
-- vendor's statement.
CREATE TABLE IF NOT EXISTS BM_YJZFLS (
  SHLSH0 VARCHAR(64),             -- merchant serial
  YWBH00 VARCHAR(32),             -- business type
  SHDDH0 VARCHAR(64),             -- merchant order id
  PTLSH0 VARCHAR(64),             -- platform serial
  LSLX00 CHAR(1),                 -- '1' pay, '2' refund
  JE0000 NUMERIC,                 -- amount in the vendor's unit
  LSRQSJ VARCHAR(30),             -- merchant order time
  ZT0000 CHAR(1)                  -- state: '2' settled
);

-- The message fields of the vendor channels: the field rows (BM_ZFRZMX) the
-- in-hospital registration procedures create for an order of a channel
-- (ZFQDBM), per direction and interface type. Rows of type 0 serve every
-- type of the channel and direction; when the channel has rows of the
-- order's own type, those serve instead, so a type whose message differs
-- (an order query or cancellation) is described whole. FSLX00 says which way
-- the field travels: '0' sent, '1' returned, '2' sent and returned. SJLY00
-- names where the value comes from:
--   every source of BM_ZFRZMB, and ZFQDBM, ZFMXBH, CZYKS0, PJXH00, ZDBH00,
--   ZPKHYH, ZPDWMC, ZPH000 (registration inputs);
--   DDH000  the order the message is about: the order queried for a query,
--           the new order otherwise;
--   JEFEN0  the amount in cents, unsigned;
--   SJC000  the registration time as yyyymmddhhmmss;
--   '@' key the value the vendor returned for that field (JKFHZ0) of the
--           payment concerned: the payment refunded, or the one queried (for
--           a query of a refund, the payment that refund refunds);
--   '=' followed by a fixed value.
CREATE TABLE IF NOT EXISTS BM_ZFQDMB (
  ZFQDBM VARCHAR(20) NOT NULL,    -- channel code
  JFBZ00 CHAR(1) NOT NULL,        -- '0' pay, '1' refund
  JKLXBH NUMERIC DEFAULT 0 NOT NULL, -- interface type, 0: every type
  CSLXMC VARCHAR(20) NOT NULL,    -- field group: main, param, extra, entity, xml ...
  MXID00 INTEGER NOT NULL,        -- order within the group
  ZDBM00 VARCHAR(60) NOT NULL,    -- field key as spelled in the message
  ZDSM00 VARCHAR(100),            -- description
  SJLY00 VARCHAR(100),            -- value source
  FSLX00 CHAR(1) DEFAULT '0'      -- '0' sent, '1' returned, '2' sent and returned
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_BM_ZFQDMB ON BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC,
                                                          ZDBM00);

-- Wristband bedside-card orders: the inpatient pays at the bedside by
-- scanning the wristband; the order is registered before the vendor is
-- called and confirmed once it has answered.
CREATE TABLE IF NOT EXISTS ZY_WDFCTK (
  DDLSH0 VARCHAR(50) PRIMARY KEY, -- order serial
  ZYID00 NUMERIC NOT NULL,        -- admission id
  ZYH000 VARCHAR(40),             -- admission number
  BRID00 NUMERIC,
  JKLXBH NUMERIC,                 -- interface type
  MZZYBZ CHAR(1),
  CJBM00 VARCHAR(20),             -- wristband vendor (JKZL, YHKJ ...)
  JKQQCS VARCHAR(4000),           -- request sent to the vendor
  KCCS00 VARCHAR(4000),           -- extension parameters of the caller
  CZY000 NUMERIC,
  CZYXM0 VARCHAR(40),
  CZYKS0 NUMERIC,
  ZXZTBZ CHAR(1) DEFAULT '0',     -- '0' registered, '1' confirmed
  CZRQ00 VARCHAR(19)              -- registration time
);

-- The wristband number printed on an admission's QR wristband, one per
-- admission.
CREATE TABLE IF NOT EXISTS ZY_BRWDH0 (
  ZYID00 NUMERIC PRIMARY KEY,     -- admission id
  ZYH000 VARCHAR(40),             -- admission number
  WDH000 VARCHAR(40) NOT NULL,    -- wristband number
  CZY000 NUMERIC,                 -- operator who generated it
  CZRQ00 VARCHAR(19)              -- generation time
);

-- The rows the platform-client payments rely on, added to an existing
-- database as well (a row the hospital has changed stays as it is).
-- Interface types of the platform-client payments: new outpatient file,
-- refund, outpatient prepaid top-up and admission deposit.
INSERT OR IGNORE INTO BM_ZFJKLX (JKLXBH, JKLXMC, TRANSTYPE) VALUES
  (2, '门诊建档缴费', 'hop.trade.pay'),
  (7, '门诊扫码退款', 'hop.trade.refund'),
  (11, '门诊预交金充值', 'hop.trade.pay'),
  (21, '入院登记预交金', 'hop.trade.pay');

INSERT OR IGNORE INTO BM_TYCJBM (CJBM00, FUNCMC, CJMC00, EXEDLL, JKLX00) VALUES
  ('99', 'hop.pos.settle', '银行POS终端', 'payclient.dll', '99');

-- Message fields of every payment and refund; admissions add the admission.
INSERT OR IGNORE INTO BM_ZFRZMB (JKLXBH, JFBZ00, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00) VALUES
  (0, '0', 'param', 1, 'outTradeNo', '订单流水号', 'DDLSH0'),
  (0, '0', 'param', 2, 'totalAmount', '支付金额', 'JFJE00'),
  (0, '0', 'param', 3, 'authCode', '付款码', 'FKTM00'),
  (0, '0', 'param', 4, 'payType', '支付方式', 'ZFFS00'),
  (0, '0', 'param', 5, 'subject', '交易名称', 'JKLXMC'),
  (0, '0', 'param', 6, 'operatorId', '操作员编码', 'CZY000'),
  (0, '0', 'param', 7, 'operatorName', '操作员姓名', 'CZYXM0'),
  (0, '0', 'param', 8, 'patientId', '病人ID', 'BRID00'),
  (0, '0', 'param', 9, 'patientName', '病人姓名', 'BRXM00'),
  (0, '0', 'param', 10, 'hospitalId', '医院编码', 'YYID00'),
  (0, '1', 'param', 1, 'outTradeNo', '原订单流水号', 'TKDDH0'),
  (0, '1', 'param', 2, 'outRefundNo', '退款流水号', 'DDLSH0'),
  (0, '1', 'param', 3, 'refundAmount', '退款金额', 'JFJE00'),
  (0, '1', 'param', 4, 'operatorId', '操作员编码', 'CZY000'),
  (0, '1', 'param', 5, 'operatorName', '操作员姓名', 'CZYXM0'),
  (0, '1', 'param', 6, 'patientId', '病人ID', 'BRID00'),
  (0, '1', 'param', 7, 'hospitalId', '医院编码', 'YYID00'),
  (5, '0', 'extra', 1, 'inpatientNo', '住院号', 'ZYHGHH'),
  (5, '0', 'extra', 2, 'admissionId', '住院ID', 'ZYGHID'),
  (21, '0', 'extra', 1, 'inpatientNo', '住院号', 'ZYHGHH'),
  (21, '0', 'extra', 2, 'admissionId', '住院ID', 'ZYGHID'),
  (21, '0', 'extra', 3, 'depositNo', '预交金单号', 'YJDH00');

INSERT OR IGNORE INTO hisdb_sequences (name, value) VALUES ('SQ_BM_YJJLS0_JYLSH0', 300000);

-- The order query and cancellation of the vendor channels.
INSERT OR IGNORE INTO BM_ZFJKLX (JKLXBH, JKLXMC, TRANSTYPE) VALUES
  (10, '订单查询撤销', 'hop.trade.query');

-- The three-pay entry's payments: the insurance settlement's amounts, and
-- the separate outpatient filing.
INSERT OR IGNORE INTO BM_ZFJKLX (JKLXBH, JKLXMC, TRANSTYPE) VALUES
  (12, '多点结算缴费', 'hop.trade.pay'),
  (18, '门诊建档分离缴费', 'hop.trade.pay');

-- Message fields of the JKZLPAY and YJPAY channels. JKZLPAY posts the sent
-- fields as a form and reads the returned ones from its XML reply; its
-- transaction query (interface type 4, like the payment it queries) reuses
-- the payment's fields, and its order query and cancellation (type 10) send
-- the platform's serial and the operator as well. YJPAY sends a JSON message
-- of the groups main, param and extra and returns its entity; reqKey, resKey,
-- mchId and appId are the hospital's merchant settings, to be filled in. The
-- merchant serial and amount are sent and come back in the entity (FSLX00
-- '2'): the journal of a settled transaction and the check of a paid answer
-- against its order read them from there.
INSERT OR IGNORE INTO BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00,
                                 FSLX00) VALUES
  ('JKZLPAY', '0', 0, 'xml', 1, 'hisOrderId', 'HIS订单流水号', 'DDH000', '0'),
  ('JKZLPAY', '0', 0, 'xml', 2, 'authCode', '付款条码', 'FKTM00', '0'),
  ('JKZLPAY', '0', 0, 'xml', 3, 'totalFee', '交易金额', 'JFJE00', '0'),
  ('JKZLPAY', '0', 0, 'xml', 4, 'subject', '交易名称', 'JKLXMC', '0'),
  ('JKZLPAY', '0', 0, 'xml', 5, 'operatorId', '操作员ID', 'CZY000', '0'),
  ('JKZLPAY', '0', 0, 'xml', 6, 'operatorName', '操作员姓名', 'CZYXM0', '0'),
  ('JKZLPAY', '0', 0, 'xml', 7, 'OrderId', '平台流水号', '', '1'),
  ('JKZLPAY', '0', 0, 'xml', 8, 'TransactionId', '渠道流水号', '', '1'),
  ('JKZLPAY', '1', 0, 'xml', 1, 'hisRefundId', 'HIS退款流水号', 'DDH000', '0'),
  ('JKZLPAY', '1', 0, 'xml', 2, 'orderId', '原平台流水号', '@OrderId', '0'),
  ('JKZLPAY', '1', 0, 'xml', 3, 'transactionId', '原渠道流水号', '@TransactionId', '0'),
  ('JKZLPAY', '1', 0, 'xml', 4, 'refundFee', '退款金额', 'JFJE00', '0'),
  ('JKZLPAY', '1', 0, 'xml', 5, 'operatorId', '操作员ID', 'CZY000', '0'),
  ('JKZLPAY', '1', 0, 'xml', 6, 'operatorName', '操作员姓名', 'CZYXM0', '0'),
  ('JKZLPAY', '1', 0, 'xml', 7, 'OrderId', '平台流水号', '', '1'),
  ('JKZLPAY', '1', 0, 'xml', 8, 'TransactionId', '渠道流水号', '', '1'),
  ('JKZLPAY', '0', 10, 'xml', 1, 'hisOrderId', 'HIS订单流水号', 'DDH000', '0'),
  ('JKZLPAY', '0', 10, 'xml', 2, 'authCode', '付款条码', 'FKTM00', '0'),
  ('JKZLPAY', '0', 10, 'xml', 3, 'orderId', '平台流水号', '@OrderId', '0'),
  ('JKZLPAY', '0', 10, 'xml', 4, 'operatorId', '操作员ID', 'CZY000', '0'),
  ('JKZLPAY', '0', 10, 'xml', 5, 'operatorName', '操作员姓名', 'CZYXM0', '0'),
  ('JKZLPAY', '0', 10, 'xml', 6, 'OrderId', '平台流水号', '', '1'),
  ('JKZLPAY', '0', 10, 'xml', 7, 'TransactionId', '渠道流水号', '', '1'),
  ('YJPAY', '0', 0, 'main', 1, 'reqKey', '请求密钥', '=', '0'),
  ('YJPAY', '0', 0, 'main', 2, 'resKey', '应答密钥', '=', '0'),
  ('YJPAY', '0', 0, 'main', 3, 'version', '版本号', '=1.0', '0'),
  ('YJPAY', '0', 0, 'param', 1, 'mchId', '商户号', '=', '0'),
  ('YJPAY', '0', 0, 'param', 2, 'appId', '应用ID', '=', '0'),
  ('YJPAY', '0', 0, 'param', 3, 'mchOrderNo', '商户订单号', 'DDH000', '2'),
  ('YJPAY', '0', 0, 'param', 4, 'amount', '支付金额(分)', 'JEFEN0', '2'),
  ('YJPAY', '0', 0, 'param', 5, 'authCode', '付款码', 'FKTM00', '0'),
  ('YJPAY', '0', 0, 'param', 6, 'subject', '交易名称', 'JKLXMC', '0'),
  ('YJPAY', '0', 0, 'param', 7, 'timeStamp', '时间戳', 'SJC000', '0'),
  ('YJPAY', '0', 0, 'extra', 1, 'deviceNo', '终端号', 'ZDBH00', '0'),
  ('YJPAY', '0', 0, 'entity', 1, 'payOrderId', '平台订单号', '', '1'),
  ('YJPAY', '0', 0, 'entity', 2, 'channelOrder', '渠道订单号', '', '1'),
  ('YJPAY', '1', 0, 'main', 1, 'reqKey', '请求密钥', '=', '0'),
  ('YJPAY', '1', 0, 'main', 2, 'resKey', '应答密钥', '=', '0'),
  ('YJPAY', '1', 0, 'main', 3, 'version', '版本号', '=1.0', '0'),
  ('YJPAY', '1', 0, 'param', 1, 'mchId', '商户号', '=', '0'),
  ('YJPAY', '1', 0, 'param', 2, 'appId', '应用ID', '=', '0'),
  ('YJPAY', '1', 0, 'param', 3, 'payOrderId', '原平台订单号', '@payOrderId', '0'),
  ('YJPAY', '1', 0, 'param', 4, 'mchRefundNo', '商户退款单号', 'DDH000', '2'),
  ('YJPAY', '1', 0, 'param', 5, 'refundAmount', '退款金额(分)', 'JEFEN0', '2'),
  ('YJPAY', '1', 0, 'param', 6, 'timeStamp', '时间戳', 'SJC000', '0'),
  ('YJPAY', '1', 0, 'entity', 1, 'refundOrderId', '平台退款单号', '', '1');

-- Wristband orders and wristband numbers continue from here.
INSERT OR IGNORE INTO hisdb_sequences (name, value) VALUES
  ('SQ_ZY_WDFCTK_DDLSH0', 0),
  ('SQ_ZY_BRWDH0_WDH000', 0);


-- ---- the RB channel, the wristband vendors and the mobile-insurance messages ----

-- Message fields of the RB channel (RBPAY, and its other code RBZF): a
-- signed XML document of the sent fields; the channel fills sign. A refund
-- names the payment by its serial and the platform's trade_no.
INSERT OR IGNORE INTO BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00,
                                 FSLX00) VALUES
  ('RBPAY', '0', 0, 'xml', 1, 'biz_id', 'HIS订单流水号', 'DDH000', '0'),
  ('RBPAY', '0', 0, 'xml', 2, 'hospital_id', '医院编码', 'YYID00', '0'),
  ('RBPAY', '0', 0, 'xml', 3, 'auth_code', '付款条码', 'FKTM00', '0'),
  ('RBPAY', '0', 0, 'xml', 4, 'total_fee', '交易金额', 'JFJE00', '0'),
  ('RBPAY', '0', 0, 'xml', 5, 'body', '交易名称', 'JKLXMC', '0'),
  ('RBPAY', '0', 0, 'xml', 6, 'operator_id', '操作员编码', 'CZY000', '0'),
  ('RBPAY', '0', 0, 'xml', 7, 'sign', '签名', '', '0'),
  ('RBPAY', '0', 0, 'xml', 8, 'trade_no', '平台流水号', '', '1'),
  ('RBPAY', '0', 0, 'xml', 9, 'wt_trade_no', '渠道流水号', '', '1'),
  ('RBPAY', '1', 0, 'xml', 1, 'refund_id', 'HIS退款流水号', 'DDH000', '0'),
  ('RBPAY', '1', 0, 'xml', 2, 'biz_id', '原HIS订单流水号', 'TKDDH0', '0'),
  ('RBPAY', '1', 0, 'xml', 3, 'hospital_id', '医院编码', 'YYID00', '0'),
  ('RBPAY', '1', 0, 'xml', 4, 'trade_no', '原平台流水号', '@trade_no', '0'),
  ('RBPAY', '1', 0, 'xml', 5, 'refund_fee', '退款金额', 'JFJE00', '0'),
  ('RBPAY', '1', 0, 'xml', 6, 'operator_id', '操作员编码', 'CZY000', '0'),
  ('RBPAY', '1', 0, 'xml', 7, 'sign', '签名', '', '0'),
  ('RBPAY', '1', 0, 'xml', 8, 'wt_refund_no', '平台退款流水号', '', '1'),
  ('RBZF', '0', 0, 'xml', 1, 'biz_id', 'HIS订单流水号', 'DDH000', '0'),
  ('RBZF', '0', 0, 'xml', 2, 'hospital_id', '医院编码', 'YYID00', '0'),
  ('RBZF', '0', 0, 'xml', 3, 'auth_code', '付款条码', 'FKTM00', '0'),
  ('RBZF', '0', 0, 'xml', 4, 'total_fee', '交易金额', 'JFJE00', '0'),
  ('RBZF', '0', 0, 'xml', 5, 'body', '交易名称', 'JKLXMC', '0'),
  ('RBZF', '0', 0, 'xml', 6, 'operator_id', '操作员编码', 'CZY000', '0'),
  ('RBZF', '0', 0, 'xml', 7, 'sign', '签名', '', '0'),
  ('RBZF', '0', 0, 'xml', 8, 'trade_no', '平台流水号', '', '1'),
  ('RBZF', '0', 0, 'xml', 9, 'wt_trade_no', '渠道流水号', '', '1'),
  ('RBZF', '1', 0, 'xml', 1, 'refund_id', 'HIS退款流水号', 'DDH000', '0'),
  ('RBZF', '1', 0, 'xml', 2, 'biz_id', '原HIS订单流水号', 'TKDDH0', '0'),
  ('RBZF', '1', 0, 'xml', 3, 'hospital_id', '医院编码', 'YYID00', '0'),
  ('RBZF', '1', 0, 'xml', 4, 'trade_no', '原平台流水号', '@trade_no', '0'),
  ('RBZF', '1', 0, 'xml', 5, 'refund_fee', '退款金额', 'JFJE00', '0'),
  ('RBZF', '1', 0, 'xml', 6, 'operator_id', '操作员编码', 'CZY000', '0'),
  ('RBZF', '1', 0, 'xml', 7, 'sign', '签名', '', '0'),
  ('RBZF', '1', 0, 'xml', 8, 'wt_refund_no', '平台退款流水号', '', '1');

-- Message fields of the wristband bedside-card vendors (interface type 2000,
-- ZFQDBM the vendor code): the wristband registration gives its order these
-- rows. JKZL posts them as a form and returns the QR code in Data; YHKJ
-- returns the wristband key and address in its param and the rest at the top
-- level; QROVM returns the pay address and its order number.
INSERT OR IGNORE INTO BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00,
                                 FSLX00) VALUES
  ('JKZL', '0', 2000, 'param', 1, 'hisOrderId', 'HIS订单流水号', 'DDLSH0', '0'),
  ('JKZL', '0', 2000, 'param', 2, 'hospitalId', '医院编码', 'YYID00', '0'),
  ('JKZL', '0', 2000, 'param', 3, 'inpatientNo', '住院号', 'ZYHGHH', '0'),
  ('JKZL', '0', 2000, 'param', 4, 'patientId', '病人ID', 'BRID00', '0'),
  ('JKZL', '0', 2000, 'param', 5, 'patientName', '病人姓名', 'BRXM00', '0'),
  ('JKZL', '0', 2000, 'param', 6, 'operatorId', '操作员编码', 'CZY000', '0'),
  ('JKZL', '0', 2000, 'param', 7, 'QRUrl', '二维码地址', '', '1'),
  ('JKZL', '0', 2000, 'param', 8, 'OrderId', '平台订单号', '', '1'),
  ('JKZL', '0', 2000, 'param', 9, 'QRPicUrl', '二维码图片地址', '', '1'),
  ('JKZL', '0', 2000, 'param', 10, 'GuideId', '导诊单号', '', '1'),
  ('YHKJ', '0', 2000, 'param', 1, 'hisOrderNo', 'HIS订单流水号', 'DDLSH0', '0'),
  ('YHKJ', '0', 2000, 'param', 2, 'hospitalId', '医院编码', 'YYID00', '0'),
  ('YHKJ', '0', 2000, 'param', 3, 'inpatientNo', '住院号', 'ZYHGHH', '0'),
  ('YHKJ', '0', 2000, 'param', 4, 'patientName', '病人姓名', 'BRXM00', '0'),
  ('YHKJ', '0', 2000, 'param', 5, 'key', '腕带密钥', '', '1'),
  ('YHKJ', '0', 2000, 'param', 6, 'url', '充值页面地址', '', '1'),
  ('YHKJ', '0', 2000, 'param', 7, 'encryptType', '加密方式', '', '1'),
  ('QROVM', '0', 2000, 'param', 1, 'hisOrderNo', 'HIS订单流水号', 'DDLSH0', '0'),
  ('QROVM', '0', 2000, 'param', 2, 'inpatientNo', '住院号', 'ZYHGHH', '0'),
  ('QROVM', '0', 2000, 'param', 3, 'patientName', '病人姓名', 'BRXM00', '0'),
  ('QROVM', '0', 2000, 'param', 4, 'operatorName', '操作员姓名', 'CZYXM0', '0'),
  ('QROVM', '0', 2000, 'param', 5, 'payUrl', '支付地址', '', '1'),
  ('QROVM', '0', 2000, 'param', 6, 'orderNo', '平台订单号', '', '1');

-- Departments.
CREATE TABLE IF NOT EXISTS BM_BMBM00 (
  BMBH00 NUMERIC PRIMARY KEY,     -- department number
  BMMC00 VARCHAR(100)             -- name
);

-- Outpatient visits (registrations): the mobile-insurance messages are about
-- one of them.
CREATE TABLE IF NOT EXISTS SF_BRXXB0 (
  GHID00 NUMERIC PRIMARY KEY,     -- visit (registration) id
  BRID00 NUMERIC NOT NULL,        -- patient id
  GHH000 VARCHAR(40),             -- registration number
  GHY000 NUMERIC,                 -- registering clerk
  GHYXM0 VARCHAR(40),             -- the clerk's name
  JZYS00 NUMERIC,                 -- doctor
  JZYSXM VARCHAR(40),             -- the doctor's name
  GHRQ00 VARCHAR(10),             -- registration date yyyymmdd
  GHSJ00 VARCHAR(8),              -- registration time hh:mm:ss
  GHKS00 NUMERIC                  -- department (BM_BMBM00)
);
CREATE INDEX IF NOT EXISTS IX_SF_BRXXB0_BRID00 ON SF_BRXXB0 (BRID00);

-- Outpatient prescriptions of a visit, with their totals.
CREATE TABLE IF NOT EXISTS YF_MZCF00 (
  CFLSH0 VARCHAR(40) PRIMARY KEY, -- prescription serial
  BRID00 NUMERIC NOT NULL,
  GHID00 NUMERIC NOT NULL,        -- visit
  CFZJE0 NUMERIC DEFAULT 0        -- prescription total
);

-- Medical-technology charges (examinations, tests) of a visit (MZZYBZ '0')
-- or an admission ('1').
CREATE TABLE IF NOT EXISTS YJ_YW0000 (
  YJDH00 NUMERIC PRIMARY KEY,     -- charge document
  BRID00 NUMERIC NOT NULL,
  ZYGHID NUMERIC NOT NULL,        -- visit or admission
  MZZYBZ CHAR(1),
  ZJE000 NUMERIC DEFAULT 0        -- total
);

-- Prescriptions handed out at the pharmacy's self-service machines: the
-- drug-pickup push names the visit's latest.
CREATE TABLE IF NOT EXISTS SST_CFLSH0_LOG (
  XTGZH0 VARCHAR(40) PRIMARY KEY, -- the machine's prescription serial
  BRID00 NUMERIC NOT NULL,
  GHID00 NUMERIC NOT NULL,        -- visit
  CZRQ00 VARCHAR(19)              -- when it was handed out
);
-- Statement reconciliation with the prepaid-deposit platforms. SF_SSTMX0: one
-- row per statement line of a run (reconciliation serial DZLSH0), with the
-- matching's verdict. SF_SSTDZ0: the run's header row (CLJGDM '0', JYLSH0
-- '无') and one row per difference the matching found (CLJGDM '1' on the
-- platform only, '2' in the hospital only, '3' amounts differ).
CREATE TABLE IF NOT EXISTS SF_SSTMX0 (
  DZLSH0 VARCHAR(30) NOT NULL,    -- reconciliation serial
  ID0000 INTEGER PRIMARY KEY,     -- sequence SQ_SF_SSTMX0_ID0000
  DZRQ00 VARCHAR(20),             -- statement date as the desk gave it
  YDWJM0 VARCHAR(200),            -- name of the statement file
  WJLX00 VARCHAR(4),              -- payment method: '28' regional, '26' 健康通
  YHMC00 VARCHAR(40),             -- its name
  JFRQ00 VARCHAR(8),              -- date of the transaction (yyyymmdd)
  JFSJ00 VARCHAR(6),              -- its time (hhmmss)
  CARDNO VARCHAR(100),            -- card number
  BRXM00 VARCHAR(50),             -- patient's name
  CZYXM0 VARCHAR(50),             -- operator's name
  SHH000 VARCHAR(20),             -- merchant number
  ZDH000 VARCHAR(20),             -- terminal
  DDLSH0 VARCHAR(30),             -- the hospital's serial as the platform has it
  PTLSH0 VARCHAR(30),             -- the platform's serial
  JYJE00 NUMERIC,                 -- amount; negative when returned to the platform
  JYZL00 VARCHAR(2),              -- trade kind
  WJNR00 VARCHAR(2000),           -- the line as the platform wrote it
  JZLSH0 VARCHAR(30),             -- reconciliation serial (again)
  DQBH00 VARCHAR(100),            -- region code
  DZLX00 VARCHAR(2),              -- kind: '01' balance returned, '02' balance downloaded
  DZLXMC VARCHAR(20),
  MZZYBZ CHAR(1),
  XFTJ00 VARCHAR(20),             -- where the row comes from
  XFZL00 VARCHAR(50),             -- field 3 of a regional line
  DZZT00 CHAR(1),                 -- matching: '1' agrees, '2' amounts differ, '3' no journal row
  YYLSH0 VARCHAR(30),             -- the journal row it matched (BM_YJJLS0.JYLSH0)
  YYJE00 NUMERIC                  -- and that row's amount
);
CREATE INDEX IF NOT EXISTS IX_SF_SSTMX0 ON SF_SSTMX0 (DZLSH0);

CREATE TABLE IF NOT EXISTS SF_SSTDZ0 (
  DZLSH0 VARCHAR(30) NOT NULL,    -- reconciliation serial
  DZRQ00 VARCHAR(20),             -- statement date
  DZLX00 VARCHAR(2),              -- kind
  DZLXMC VARCHAR(20),
  DZLB00 VARCHAR(2),              -- class: '0' automatic, '1' manual
  DZLBMC VARCHAR(20),
  JYLSH0 VARCHAR(50),             -- '无' on the header; a difference: the platform's serial
  CARDNO VARCHAR(100),
  CZJE00 NUMERIC,                 -- difference: the platform's amount less the hospital's
  JYLX00 VARCHAR(4),              -- payment method
  ZDBH00 VARCHAR(20),             -- terminal
  CLJGDM VARCHAR(2),              -- '0' header; '1' platform only, '2' hospital only, '3' amounts differ
  DZJYZS NUMERIC,                 -- statement lines of the run
  DZMC00 VARCHAR(40),             -- the platform
  MZZYBZ CHAR(1),
  CLJGMC VARCHAR(40),             -- name of CLJGDM
  PTJE00 NUMERIC,                 -- a difference: the platform's amount
  YYJE00 NUMERIC,                 -- and the hospital's
  YYLSH0 VARCHAR(30)              -- the hospital's journal row
);
CREATE INDEX IF NOT EXISTS IX_SF_SSTDZ0 ON SF_SSTDZ0 (DZLSH0);

-- Reconciliation serials and statement line ids continue from here.
INSERT OR IGNORE INTO hisdb_sequences (name, value) VALUES
  ('SF_SSTDZ0_DZLSH0', 0),
  ('SQ_SF_SSTMX0_ID0000', 0);
-- Payment vendors and the pay-way details each serves, with the switch
-- document of each detail (the vendor configuration of His_ALL_Factory_Pay).
CREATE TABLE IF NOT EXISTS BM_CJZFMX (
  CJBM00 VARCHAR(20),             -- vendor code
  CJMC00 VARCHAR(60),             -- vendor name
  SETXML TEXT,                    -- switches of the detail (root setlist)
  ZFFSBH NUMERIC,                 -- pay way
  ZFMXBH VARCHAR(10),             -- pay-way detail code
  ZFMXMC VARCHAR(40),             -- detail name
  YXBZ00 CHAR(1) DEFAULT '1'      -- '1' active, '0' stopped
);
CREATE INDEX IF NOT EXISTS IX_BM_CJZFMX ON BM_CJZFMX (CJBM00, ZFMXBH);

-- The catalogue of pay-way details says which are offered to new vendor
-- details. SQLite has no ADD COLUMN IF NOT EXISTS: the installer adds the
-- column here; PostgreSQL's schema carries the statement (line below).
-- pg: ALTER TABLE BM_ZFFSMX ADD COLUMN IF NOT EXISTS YXBZ00 VARCHAR(1) DEFAULT '1';

-- ---- the VM channel ----

-- Message fields of the VM channel (VMPAY): the query string of a GET. The
-- channel computes password from its field key; a refund names the payment
-- by its serial and the platform's id.
INSERT OR IGNORE INTO BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00, FSLX00) VALUES
  ('VMPAY', '0', 0, 'param', 1, 'system_id', 'HIS订单流水号', 'DDH000', '0'),
  ('VMPAY', '0', 0, 'param', 2, 'userid', '医院编码', 'YYID00', '0'),
  ('VMPAY', '0', 0, 'param', 3, 'authCode', '付款条码', 'FKTM00', '0'),
  ('VMPAY', '0', 0, 'param', 4, 'amount', '交易金额', 'JFJE00', '0'),
  ('VMPAY', '0', 0, 'param', 5, 'body', '交易名称', 'JKLXMC', '0'),
  ('VMPAY', '0', 0, 'param', 6, 'operator', '操作员', 'CZYXM0', '0'),
  ('VMPAY', '0', 0, 'param', 7, 'password', '校验码', '', '0'),
  ('VMPAY', '0', 0, 'param', 8, 'id', '平台流水号', '', '1'),
  ('VMPAY', '0', 0, 'param', 9, 'channel_id', '渠道流水号', '', '1'),
  ('VMPAY', '1', 0, 'param', 1, 'system_id', 'HIS退款流水号', 'DDH000', '0'),
  ('VMPAY', '1', 0, 'param', 2, 'old_system_id', '原HIS订单流水号', 'TKDDH0', '0'),
  ('VMPAY', '1', 0, 'param', 3, 'old_id', '原平台流水号', '@id', '0'),
  ('VMPAY', '1', 0, 'param', 4, 'userid', '医院编码', 'YYID00', '0'),
  ('VMPAY', '1', 0, 'param', 5, 'amount', '退款金额', 'JFJE00', '0'),
  ('VMPAY', '1', 0, 'param', 6, 'password', '校验码', '', '0'),
  ('VMPAY', '1', 0, 'param', 7, 'id', '平台退款流水号', '', '1'),
  ('VMPAY', '1', 0, 'param', 8, 'channel_id', '渠道退款流水号', '', '1')
;

-- ---- the LKWL channel ----

-- Message fields of the LKWL channel (LKWL, and its other code LKWLPAY): the
-- head of a UTF-8 XML document sent to the platform's hospital web service.
-- AccessToken is the hospital's token at the platform, to be filled in. The
-- order serial and amount of a payment come back in the reply (FSLX00 '2'):
-- a paid answer is checked against them. A refund names the payment by its
-- serial and the platform's TradeNo.
INSERT OR IGNORE INTO BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00, FSLX00) VALUES
  ('LKWL', '0', 0, 'head', 1, 'AccessToken', '访问令牌', '=', '0'),
  ('LKWL', '0', 0, 'head', 2, 'OutTradeNo', 'HIS订单流水号', 'DDH000', '2'),
  ('LKWL', '0', 0, 'head', 3, 'AuthCode', '付款条码', 'FKTM00', '0'),
  ('LKWL', '0', 0, 'head', 4, 'TotalAmount', '交易金额', 'JFJE00', '2'),
  ('LKWL', '0', 0, 'head', 5, 'Subject', '交易名称', 'JKLXMC', '0'),
  ('LKWL', '0', 0, 'head', 6, 'OperatorId', '操作员编码', 'CZY000', '0'),
  ('LKWL', '0', 0, 'head', 7, 'TradeNo', '渠道流水号', '', '1'),
  ('LKWL', '0', 0, 'head', 8, 'OpenUserID', '平台流水号', '', '1'),
  ('LKWL', '0', 0, 'head', 9, 'PaymentDateTime', '支付时间', '', '1'),
  ('LKWL', '1', 0, 'head', 1, 'AccessToken', '访问令牌', '=', '0'),
  ('LKWL', '1', 0, 'head', 2, 'OutTradeNo', '原HIS订单流水号', 'TKDDH0', '0'),
  ('LKWL', '1', 0, 'head', 3, 'OutRefundNo', 'HIS退款流水号', 'DDH000', '0'),
  ('LKWL', '1', 0, 'head', 4, 'TradeNo', '原渠道流水号', '@TradeNo', '0'),
  ('LKWL', '1', 0, 'head', 5, 'RefundAmount', '退款金额', 'JFJE00', '0'),
  ('LKWL', '1', 0, 'head', 6, 'OperatorId', '操作员编码', 'CZY000', '0'),
  ('LKWL', '1', 0, 'head', 7, 'RefundNo', '平台退款流水号', '', '1'),
  ('LKWLPAY', '0', 0, 'head', 1, 'AccessToken', '访问令牌', '=', '0'),
  ('LKWLPAY', '0', 0, 'head', 2, 'OutTradeNo', 'HIS订单流水号', 'DDH000', '2'),
  ('LKWLPAY', '0', 0, 'head', 3, 'AuthCode', '付款条码', 'FKTM00', '0'),
  ('LKWLPAY', '0', 0, 'head', 4, 'TotalAmount', '交易金额', 'JFJE00', '2'),
  ('LKWLPAY', '0', 0, 'head', 5, 'Subject', '交易名称', 'JKLXMC', '0'),
  ('LKWLPAY', '0', 0, 'head', 6, 'OperatorId', '操作员编码', 'CZY000', '0'),
  ('LKWLPAY', '0', 0, 'head', 7, 'TradeNo', '渠道流水号', '', '1'),
  ('LKWLPAY', '0', 0, 'head', 8, 'OpenUserID', '平台流水号', '', '1'),
  ('LKWLPAY', '0', 0, 'head', 9, 'PaymentDateTime', '支付时间', '', '1'),
  ('LKWLPAY', '1', 0, 'head', 1, 'AccessToken', '访问令牌', '=', '0'),
  ('LKWLPAY', '1', 0, 'head', 2, 'OutTradeNo', '原HIS订单流水号', 'TKDDH0', '0'),
  ('LKWLPAY', '1', 0, 'head', 3, 'OutRefundNo', 'HIS退款流水号', 'DDH000', '0'),
  ('LKWLPAY', '1', 0, 'head', 4, 'TradeNo', '原渠道流水号', '@TradeNo', '0'),
  ('LKWLPAY', '1', 0, 'head', 5, 'RefundAmount', '退款金额', 'JFJE00', '0'),
  ('LKWLPAY', '1', 0, 'head', 6, 'OperatorId', '操作员编码', 'CZY000', '0'),
  ('LKWLPAY', '1', 0, 'head', 7, 'RefundNo', '平台退款流水号', '', '1')
;

-- ---- the YL channel ----

-- Message fields of the YL channel (YLPAY): an XML document of a header and
-- a body handed to the platform's library pay_client.dll; each row's XML000
-- is its element. sign is the hospital's id at the platform. The order's
-- serial and amount are sent and come back in the reply (FSLX00 '2'): the
-- check of a paid answer against its order reads them from there. A refund
-- names the payment by its serial and the platform's out_trade_no.
INSERT OR IGNORE INTO BM_ZFQDMB (ZFQDBM, JFBZ00, JKLXBH, CSLXMC, MXID00, ZDBM00, ZDSM00, SJLY00, FSLX00) VALUES
  ('YLPAY', '0', 0, 'header', 1, 'funid', '功能号', '=YLPAY.01.01.01', '0'),
  ('YLPAY', '0', 0, 'header', 2, 'sign', '医院编码', 'YYID00', '0'),
  ('YLPAY', '0', 0, 'body', 1, 'serial_no', 'HIS订单流水号', 'DDH000', '0'),
  ('YLPAY', '0', 0, 'body', 2, 'trade_type', '交易类型', '=0', '0'),
  ('YLPAY', '0', 0, 'body', 3, 'charge_no', '收费单号', 'DDH000', '2'),
  ('YLPAY', '0', 0, 'body', 4, 'auth_code', '付款条码', 'FKTM00', '0'),
  ('YLPAY', '0', 0, 'body', 5, 'total_fee', '交易金额', 'JFJE00', '2'),
  ('YLPAY', '0', 0, 'body', 6, 'subject', '交易名称', 'JKLXMC', '0'),
  ('YLPAY', '0', 0, 'body', 7, 'pay_way', '支付方式', 'ZFFS00', '0'),
  ('YLPAY', '0', 0, 'body', 8, 'operator_id', '操作员编码', 'CZY000', '0'),
  ('YLPAY', '0', 0, 'body', 9, 'operator_name', '操作员姓名', 'CZYXM0', '0'),
  ('YLPAY', '0', 0, 'body', 10, 'patient_id', '病人ID', 'BRID00', '0'),
  ('YLPAY', '0', 0, 'body', 11, 'charge_type', '门诊住院标志', 'MZZYBZ', '0'),
  ('YLPAY', '0', 0, 'body', 12, 'out_trade_no', '平台流水号', '', '1'),
  ('YLPAY', '0', 0, 'body', 13, 'trade_no', '渠道流水号', '', '1'),
  ('YLPAY', '1', 0, 'header', 1, 'funid', '功能号', '=YLPAY.01.01.02', '0'),
  ('YLPAY', '1', 0, 'header', 2, 'sign', '医院编码', 'YYID00', '0'),
  ('YLPAY', '1', 0, 'body', 1, 'serial_no', 'HIS退款流水号', 'DDH000', '0'),
  ('YLPAY', '1', 0, 'body', 2, 'trade_type', '交易类型', '=1', '0'),
  ('YLPAY', '1', 0, 'body', 3, 'refund_no', '退款单号', 'DDH000', '2'),
  ('YLPAY', '1', 0, 'body', 4, 'charge_no', '原收费单号', 'TKDDH0', '0'),
  ('YLPAY', '1', 0, 'body', 5, 'old_out_trade_no', '原平台流水号', '@out_trade_no', '0'),
  ('YLPAY', '1', 0, 'body', 6, 'refund_fee', '退款金额', 'JFJE00', '2'),
  ('YLPAY', '1', 0, 'body', 7, 'pay_way', '支付方式', 'ZFFS00', '0'),
  ('YLPAY', '1', 0, 'body', 8, 'operator_id', '操作员编码', 'CZY000', '0'),
  ('YLPAY', '1', 0, 'body', 9, 'operator_name', '操作员姓名', 'CZYXM0', '0'),
  ('YLPAY', '1', 0, 'body', 10, 'patient_id', '病人ID', 'BRID00', '0'),
  ('YLPAY', '1', 0, 'body', 11, 'charge_type', '门诊住院标志', 'MZZYBZ', '0'),
  ('YLPAY', '1', 0, 'body', 12, 'out_trade_no', '平台退款流水号', '', '1'),
  ('YLPAY', '1', 0, 'body', 13, 'trade_no', '渠道退款流水号', '', '1');
