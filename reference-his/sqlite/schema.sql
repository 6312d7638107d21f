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
  JFSJ00 VARCHAR(8)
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
  JFSJ00 VARCHAR(8)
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
