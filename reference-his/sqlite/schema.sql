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
