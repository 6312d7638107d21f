-- Reference hospital database (SQLite), insurance side: the system switches,
-- departments, the interface-message store and the tables behind the
-- database functions the insurance library calls. It stands on the payment
-- side's schema (patients, cards, admissions, employees, accounts), which is
-- installed first. Statements are idempotent.

-- System parameters: one row per switch.
CREATE TABLE IF NOT EXISTS XT_XTCS00 (
  NAME00 VARCHAR(60) PRIMARY KEY, -- parameter name
  VALUE0 VARCHAR(200),            -- value
  SM0000 VARCHAR(200)             -- description
);

-- Per-user parameters.
CREATE TABLE IF NOT EXISTS XT_YHCS00 (
  YGBH00 NUMERIC NOT NULL,        -- employee number
  NAME00 VARCHAR(60) NOT NULL,
  VALUE0 VARCHAR(200),
  PRIMARY KEY (YGBH00, NAME00)
);

-- Departments.
CREATE TABLE IF NOT EXISTS BM_BMBM00 (
  BMBH00 NUMERIC PRIMARY KEY,     -- department number
  BMMC00 VARCHAR(100)             -- name
);

-- Message items of an order, outpatient and inpatient. JDBM00 is the section
-- of the message (a NULL node is the body); FSLX00 '1' sent only, '2'
-- returned only, '3' both.
CREATE TABLE IF NOT EXISTS SF_YBFSZX (
  DDLSH0 VARCHAR(50) NOT NULL,    -- order serial
  JDBM00 VARCHAR(60),             -- node
  FSLX00 CHAR(1),                 -- item kind
  MXID00 INTEGER,                 -- order of the item
  JKFSBM VARCHAR(60) NOT NULL,    -- item code
  JKFSMC VARCHAR(100),            -- item name
  JKFSZ0 VARCHAR(250),            -- value sent
  JKFHZ0 VARCHAR(300),            -- value returned
  XML000 VARCHAR(600)             -- the item as an element
);
CREATE INDEX IF NOT EXISTS IX_SF_YBFSZX ON SF_YBFSZX (DDLSH0, JKFSBM);
CREATE TABLE IF NOT EXISTS ZY_YBFSZX (
  DDLSH0 VARCHAR(50) NOT NULL,
  JDBM00 VARCHAR(60),
  FSLX00 CHAR(1),
  MXID00 INTEGER,
  JKFSBM VARCHAR(60) NOT NULL,
  JKFSMC VARCHAR(100),
  JKFSZ0 VARCHAR(250),
  JKFHZ0 VARCHAR(300),
  XML000 VARCHAR(600)
);
CREATE INDEX IF NOT EXISTS IX_ZY_YBFSZX ON ZY_YBFSZX (DDLSH0, JKFSBM);

-- Items of one node of a JSON message.
CREATE TABLE IF NOT EXISTS SF_YBFSJD (
  DDLSH0 VARCHAR(50) NOT NULL,
  JDBM00 VARCHAR(60),
  FSLX00 CHAR(1),
  MXID00 INTEGER,
  JKFSBM VARCHAR(60) NOT NULL,
  JKFSMC VARCHAR(100),
  JKFSZ0 VARCHAR(250),
  JKFHZ0 VARCHAR(300),
  XML000 VARCHAR(600)
);
CREATE TABLE IF NOT EXISTS ZY_YBFSJD (
  DDLSH0 VARCHAR(50) NOT NULL,
  JDBM00 VARCHAR(60),
  FSLX00 CHAR(1),
  MXID00 INTEGER,
  JKFSBM VARCHAR(60) NOT NULL,
  JKFSMC VARCHAR(100),
  JKFSZ0 VARCHAR(250),
  JKFHZ0 VARCHAR(300),
  XML000 VARCHAR(600)
);

-- Fee lines of an inpatient order; ZY_XMFSDY says which columns go into
-- request.txt, in which order and how wide.
CREATE TABLE IF NOT EXISTS ZY_YBFSMX (
  DDLSH0 VARCHAR(50) NOT NULL,
  MXID00 INTEGER,
  XMBM00 VARCHAR(40),             -- item code
  XMMC00 VARCHAR(100),            -- item name
  XMGG00 VARCHAR(60),             -- package size or strength
  DW0000 VARCHAR(20),             -- unit
  SL0000 NUMERIC,                 -- quantity
  DJ0000 NUMERIC,                 -- unit price
  JE0000 NUMERIC,                 -- amount
  FYRQ00 VARCHAR(10),             -- date of the fee
  -- The columns of the daily list sent to the front end (XMDW00 is written
  -- twice on each of its fee lines).
  MRN000 VARCHAR(40),             -- medical record number
  XM0000 VARCHAR(40),             -- patient name
  BRZJBH VARCHAR(40),             -- identity document number
  YYKSBM VARCHAR(20),             -- department code
  YYKSMC VARCHAR(60),             -- department name
  YYBQMC VARCHAR(60),             -- ward name
  CZRQ00 VARCHAR(8),              -- date of the fee, YYYYMMDD
  XMBH00 VARCHAR(40),             -- item code at the insurer
  GYTJ00 VARCHAR(40),             -- route of administration
  YPPL00 VARCHAR(40),             -- frequency
  JX0000 VARCHAR(40),             -- dosage form
  XMDW00 VARCHAR(20),             -- unit
  XMSL00 NUMERIC,                 -- quantity
  XMDJ00 NUMERIC,                 -- unit price
  XMJE00 NUMERIC                  -- amount
);
CREATE INDEX IF NOT EXISTS IX_ZY_YBFSMX ON ZY_YBFSMX (DDLSH0);
CREATE TABLE IF NOT EXISTS ZY_XMFSDY (
  ZDBH00 VARCHAR(30) PRIMARY KEY, -- column of ZY_YBFSMX
  KZMRZ0 VARCHAR(100),            -- default value
  ZDLXCD INTEGER,                 -- maximum length
  PXXH00 INTEGER,                 -- order
  SYYBFS INTEGER DEFAULT 1        -- 1: sent
);

-- One row per order: return code and message, whole request and reply.
CREATE TABLE IF NOT EXISTS SF_YBJK00 (
  DDLSH0 VARCHAR(50) PRIMARY KEY,
  JKFHBM VARCHAR(50),             -- return code
  JKFHXX VARCHAR(200),            -- return message
  JKQQCS VARCHAR(2000),           -- request
  JKFHCS VARCHAR(2000),           -- reply
  zyid00 NUMERIC                  -- admission
);
CREATE TABLE IF NOT EXISTS ZY_YBJK00 (
  DDLSH0 VARCHAR(50) PRIMARY KEY,
  JKFHBM VARCHAR(50),
  JKFHXX VARCHAR(200),
  JKQQCS VARCHAR(2000),
  JKFHCS VARCHAR(2000),
  zyid00 NUMERIC
);

-- Request log of the settlement interface: the request as the HIS sent it.
CREATE TABLE IF NOT EXISTS BM_ZFPTCS (
  DDLSH0 VARCHAR(60) PRIMARY KEY, -- internal request id
  MKLXMC VARCHAR(100),            -- kind of request
  JKQQCS VARCHAR(4000),           -- request text
  CZRQ00 VARCHAR(19)              -- time of the request
);

-- Codes and names of the inpatient insurance interfaces (SF_ZY_YBJKMC):
-- JKBM00 is written on the first line of request.txt, JKBM01 is the second
-- code, JKMC00 the display name.
CREATE TABLE IF NOT EXISTS ZY_YBJKMC (
  JKLXBH NUMERIC PRIMARY KEY,
  JKBM00 VARCHAR(30),
  JKBM01 VARCHAR(30),
  JKMC00 VARCHAR(100)
);

-- Request templates of the insurer platforms (SF_SF_PUBLIC_REQEUST_VARSTR):
-- one per platform, business, interface number and message kind. The
-- placeholders #JKLXBH#, #MZZYBZ#, #CZY000#, #CZYKS0#, #BRID00#, #DDLSH0# and
-- #INTXML# are replaced by the call's values.
CREATE TABLE IF NOT EXISTS BM_YBQQMB (
  JKCJBH VARCHAR(20) NOT NULL,    -- platform code
  YWCJBH VARCHAR(20) NOT NULL,    -- business code
  JKLXBH VARCHAR(20) NOT NULL,    -- interface number
  BWFHLX NUMERIC DEFAULT 0,       -- message kind
  QQMB00 VARCHAR(4000)            -- template
);

-- Insurer client libraries: the base data cached after a card swipe, the
-- pending settlements of the desk, and the outpatient and inpatient
-- settlements the adapters check and reverse.
-- Cached readings: the insured person's base data (HCXX00, XML or JSON) and
-- the electronic voucher's token of an order.
CREATE TABLE IF NOT EXISTS BM_JKFHZ0 (
  ID0000 NUMERIC PRIMARY KEY,     -- row id (SQ_BM_JKFHZ0_ID0000)
  CJBM00 VARCHAR(20),             -- interface number of the reading
  CJMC00 VARCHAR(60),             -- platform name
  DDLSH0 VARCHAR(50),             -- order serial
  HCXX00 VARCHAR(2000),           -- cached text
  ECTOKEN VARCHAR(500)            -- electronic voucher token
);
CREATE INDEX IF NOT EXISTS IX_BM_JKFHZ0 ON BM_JKFHZ0 (DDLSH0);

-- Settlements waiting at the desk, one per system trace number, with the
-- split the settlement gives them.
CREATE TABLE IF NOT EXISTS SST_JSDP_JBXX (
  XTGZH0 VARCHAR(40) PRIMARY KEY, -- system trace number
  BRID00 NUMERIC NOT NULL,        -- patient
  ZYID00 NUMERIC DEFAULT 0,       -- admission (inpatients)
  CARDNO VARCHAR(40),             -- card number
  FBBH00 INTEGER DEFAULT 0,       -- fee category
  HJJE00 NUMERIC DEFAULT 0,       -- total amount
  AKC190 VARCHAR(40),             -- visit number at the insurer
  GHKSMC VARCHAR(60),             -- registration department
  YSXM00 VARCHAR(40),             -- doctor
  BQMC00 VARCHAR(100),            -- disease
  CFXMS0 INTEGER DEFAULT 0,       -- number of prescriptions
  MZLSH0 VARCHAR(40),             -- insurer's outpatient serial
  DJLSH0 VARCHAR(40),             -- insurer's document serial
  YBBZ00 CHAR(1),                 -- '1' settled by the insurer, '0' self-paid
  ZHZFE0 NUMERIC DEFAULT 0,       -- paid from the insurance account
  JJZFE0 NUMERIC DEFAULT 0,       -- paid by the fund
  GRZFE0 NUMERIC DEFAULT 0,       -- paid by the patient
  BCBXF0 NUMERIC DEFAULT 0,       -- insured amount
  BCFYZE NUMERIC DEFAULT 0,       -- total of this settlement
  GWYBZ0 NUMERIC DEFAULT 0        -- civil-servant allowance
);
CREATE INDEX IF NOT EXISTS IX_SST_JSDP_JBXX ON SST_JSDP_JBXX (BRID00);

-- Outpatient settlements; YBSM04..YBSM11 are the insurer's notes (trace
-- number, document serial, monitor id of a mobile settlement).
CREATE TABLE IF NOT EXISTS SF_JZB000 (
  JZDH00 NUMERIC PRIMARY KEY,     -- settlement number
  BRID00 NUMERIC NOT NULL,        -- patient
  JZY000 NUMERIC,                 -- cashier
  JZRQ00 VARCHAR(19),             -- time of the settlement
  YBSM04 VARCHAR(60),
  YBSM05 VARCHAR(60),
  YBSM06 VARCHAR(60),
  YBSM11 VARCHAR(60)
);

-- Inpatient settlements of a stay, by the order that settled them.
CREATE TABLE IF NOT EXISTS ZY_JZB000 (
  JZDH00 NUMERIC PRIMARY KEY,     -- settlement number
  ZYID00 NUMERIC NOT NULL,        -- admission
  DDLSH0 VARCHAR(50),             -- order serial of the insurer settlement
  JZRQ00 VARCHAR(19)
);
CREATE INDEX IF NOT EXISTS IX_ZY_JZB000 ON ZY_JZB000 (DDLSH0, ZYID00);
-- Row ids of the cached readings.
INSERT OR IGNORE INTO hisdb_sequences (name, value) VALUES ('SQ_BM_JKFHZ0_ID0000', 0);

-- Where to collect the drugs of a settled prescription (the drug-collection
-- notice of the settlement information forms).
CREATE TABLE IF NOT EXISTS SST_YF_CFDL00 (
  XTGZH0 VARCHAR(60) NOT NULL,    -- system trace number of the settlement
  BRID00 NUMERIC NOT NULL,        -- patient
  YFMC00 VARCHAR(100),            -- pharmacy
  QYCK00 VARCHAR(40),             -- window
  QYLSH0 VARCHAR(40)              -- collection number
);

-- The resend of self-pay outpatient settlements to the insurer: the
-- insurance kinds (a centre's own row has YBZXLB = YBLB00, its sub-centres
-- share its YBZXLB), the category names, the fee lines of a settlement, the
-- fee list the resend procedure prepares from them, and which fee-list
-- columns each category's request carries (a flag column per category).
CREATE TABLE IF NOT EXISTS IC_YBBRLB (
  YBLB00 VARCHAR(20) PRIMARY KEY, -- insurance kind
  YBMC00 VARCHAR(60),             -- its name
  YBZXLB VARCHAR(20),             -- the centre it belongs to
  FBBH00 VARCHAR(4)               -- fee category ('3' insurance)
);
CREATE TABLE IF NOT EXISTS BM_YBBRLB (
  BRLBMC VARCHAR(60),             -- category name
  YBZXLB VARCHAR(20),             -- centre
  YBBRLB VARCHAR(20)              -- insured person category
);
CREATE TABLE IF NOT EXISTS SF_MZFYMX (
  JZDH00 NUMERIC NOT NULL,        -- outpatient settlement
  MXXH00 INTEGER NOT NULL,        -- line
  XMBH00 VARCHAR(40),             -- item code
  XMMC00 VARCHAR(100),            -- item name
  XMDW00 VARCHAR(20),             -- unit
  XMSL00 NUMERIC,                 -- quantity
  XMDJ00 NUMERIC,                 -- unit price
  XMJE00 NUMERIC                  -- amount
);
CREATE INDEX IF NOT EXISTS IX_SF_MZFYMX ON SF_MZFYMX (JZDH00);
CREATE TABLE IF NOT EXISTS BM_SFCFMX_TEMP00 (
  ID0000 NUMERIC NOT NULL,        -- fee list
  MXXH00 INTEGER NOT NULL,        -- line
  JZDH00 NUMERIC,                 -- settlement it was prepared from
  YBMC00 VARCHAR(60),             -- sub-centre it goes to
  XMBH00 VARCHAR(40),
  XMMC00 VARCHAR(100),
  XMDW00 VARCHAR(20),
  XMSL00 NUMERIC,
  XMDJ00 NUMERIC,
  XMJE00 NUMERIC
);
CREATE INDEX IF NOT EXISTS IX_BM_SFCFMX_TEMP00 ON BM_SFCFMX_TEMP00 (ID0000);
CREATE TABLE IF NOT EXISTS SF_XMFSDY (
  ZDBH00 VARCHAR(30) PRIMARY KEY, -- column of BM_SFCFMX_TEMP00
  KZMRZ0 VARCHAR(100),            -- default value
  PXXH00 INTEGER,                 -- order
  YBFS00 CHAR(1),                 -- '1': sent to the provincial insurance
  SYBFS0 CHAR(1),                 -- city insurance
  XNHFS0 CHAR(1),                 -- rural cooperative
  TLYB00 CHAR(1),                 -- railway insurance
  MRFS00 CHAR(1)                  -- any other
);
-- The patient as the resend lists it: name, sex as shown, birth date,
-- identity number and the name of the insurance kind.
DROP VIEW IF EXISTS VW_BM_BRXXB0;
CREATE VIEW VW_BM_BRXXB0 AS
  SELECT P.BRID00, P.BRXM00 AS XM0000,
         CASE WHEN P.BRXB00 IN ('1', '男') THEN '男' WHEN P.BRXB00 IN ('2', '女') THEN '女'
              ELSE '' END AS XB0000,
         P.BRCSRQ AS CSRQ00, P.BRZJBH, P.YBLB00,
         (SELECT K.YBMC00 FROM IC_YBBRLB K WHERE K.YBLB00 = P.YBLB00) AS YBLBMC
    FROM BM_BRXXB0 P;
