-- Database functions of the reference HIS on PostgreSQL, in PL/pgSQL and
-- SQL, with the helpers its procedures share. They answer as the SQLite
-- reference database's registered functions do, for the same data.
--
-- A function is called from the hospital's statements with parameters of no
-- declared type; its arguments are text and read tolerantly (a blank or
-- non-numeric text is 0), as the host's components pass them.
--
-- Replaced on every install (CREATE OR REPLACE).

-- Blanks and control characters off both ends; NULL stays NULL.
CREATE OR REPLACE FUNCTION refhis_trim(value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(value, '^[[:cntrl:] ]+|[[:cntrl:] ]+$', '', 'g')
$$;

-- A text as a number the way the host's components read one: blanks around
-- it allowed, anything else that is not a plain decimal number gives 0.
CREATE OR REPLACE FUNCTION refhis_number(value text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  t text := refhis_trim(value);
BEGIN
  IF t IS NULL OR t = '' OR t !~ '^[0-9.eE+-]+$' THEN
    RETURN 0;
  END IF;
  RETURN t::numeric;
EXCEPTION WHEN invalid_text_representation OR numeric_value_out_of_range THEN
  RETURN 0;
END $$;

-- A number as the host writes it: no trailing zeros, no trailing point.
CREATE OR REPLACE FUNCTION refhis_number_text(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT trim_scale(value)::text
$$;

-- An amount as the platform's messages carry it: positive, two decimals.
CREATE OR REPLACE FUNCTION refhis_amount_text(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT round(abs(value), 2)::text
$$;

-- The local time as the reference tables store it.
CREATE OR REPLACE FUNCTION refhis_now_text() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')
$$;

-- The width of a text in the GBK form the terminals receive: two bytes for
-- every character outside ASCII.
CREATE OR REPLACE FUNCTION refhis_gbk_width(value text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT length(value) + length(regexp_replace(value, '[\x01-\x7f]', '', 'g'))
$$;

-- A text padded with blanks to a GBK width (never cut).
CREATE OR REPLACE FUNCTION refhis_gbk_rpad(value text, width integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT value || repeat(' ', greatest(width - refhis_gbk_width(value), 0))
$$;

-- SF_SF_TYZD00(dictionary, key): the value of one dictionary key; the row
-- with the highest display order wins. NULL when absent.
CREATE OR REPLACE FUNCTION SF_SF_TYZD00(ZDMC00_ text, BH0000_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT MC0000::text FROM BM_TYZD00
   WHERE ZDMC00 = ZDMC00_ AND BH0000 = BH0000_
   ORDER BY XSXH00 DESC LIMIT 1
$$;

-- SF_SF_PAY_JKLXMC(interface type, kind): kind 0 the display name, kind 1
-- the platform's transaction type code; NULL for an unknown type or kind.
CREATE OR REPLACE FUNCTION SF_SF_PAY_JKLXMC(JKLXBH_ text, KIND_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE refhis_number(KIND_) WHEN 0 THEN JKLXMC::text WHEN 1 THEN TRANSTYPE::text END
    FROM BM_ZFJKLX WHERE JKLXBH = refhis_number(JKLXBH_)
$$;

-- The channel that serves an interface type for one side (MZZYBZ '0'
-- outpatient, '1' inpatient), payment method and direction: a row for the
-- method itself beats the type's default (method 0), a row for the
-- direction beats one for both. NULL when no row applies.
CREATE OR REPLACE FUNCTION refhis_channel(side text, JKLXBH_ numeric, ZFFS00_ numeric,
                                          JFBZ00_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT ZFQDBM::text FROM BM_ZFQDPZ
   WHERE MZZYBZ = side AND JKLXBH = JKLXBH_
     AND (ZFFS00 = ZFFS00_ OR coalesce(ZFFS00, 0) = 0)
     AND (JFBZ00 = JFBZ00_ OR JFBZ00 IS NULL)
   ORDER BY CASE WHEN coalesce(ZFFS00, 0) = 0 THEN 1 ELSE 0 END,
            CASE WHEN JFBZ00 IS NULL THEN 1 ELSE 0 END
   LIMIT 1
$$;

-- SF_SF_PAYLX0 / SF_ZY_PAYLX0(JKLXBH, MKLXMC, MZZYBZ, JFBZ00, ZFFS00, ZFFSMC,
-- CSLX00, NAME00, VALUE0, JKFHLX): with kind JKFHLX '3', the channel code of
-- the outpatient (or inpatient) side. A caller's channel letter (VALUE0) is
-- the dispatcher's business and does not change the answer. NULL for any
-- other kind.
CREATE OR REPLACE FUNCTION SF_SF_PAYLX0(JKLXBH_ text, MKLXMC_ text, MZZYBZ_ text, JFBZ00_ text,
                                        ZFFS00_ text, ZFFSMC_ text, CSLX00_ text, NAME00_ text,
                                        VALUE0_ text, JKFHLX_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN refhis_trim(JKFHLX_) = '3'
              THEN refhis_channel('0', refhis_number(JKLXBH_), refhis_number(ZFFS00_),
                                  refhis_trim(JFBZ00_)) END
$$;

CREATE OR REPLACE FUNCTION SF_ZY_PAYLX0(JKLXBH_ text, MKLXMC_ text, MZZYBZ_ text, JFBZ00_ text,
                                        ZFFS00_ text, ZFFSMC_ text, CSLX00_ text, NAME00_ text,
                                        VALUE0_ text, JKFHLX_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN refhis_trim(JKFHLX_) = '3'
              THEN refhis_channel('1', refhis_number(JKLXBH_), refhis_number(ZFFS00_),
                                  refhis_trim(JFBZ00_)) END
$$;

-- SF_SF_PAYZT0(JGBM00, JKXYBM, JKXYXX, VALUE0) and SF_ZY_PAYZT0(..., BYRC00):
-- '1' when the reply code JKXYBM is the paid code of the channel JGBM00 (or,
-- for an unknown channel code, of the channel the letter VALUE0 names), '0'
-- otherwise. A channel this database does not know at all is paid on one of
-- the common success codes. Codes compare without regard to letter case.
CREATE OR REPLACE FUNCTION refhis_paid(JGBM00_ text, JKXYBM_ text, VALUE0_ text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  reply text := upper(coalesce(refhis_trim(JKXYBM_), ''));
  channel text := coalesce(refhis_trim(JGBM00_), '');
  letter text := coalesce(refhis_trim(VALUE0_), '');
  paid_code text;
BEGIN
  IF channel <> '' THEN
    SELECT upper(coalesce(refhis_trim(CGXYBM), '')) INTO paid_code
      FROM BM_ZFQD00 WHERE upper(ZFQDBM) = upper(channel) LIMIT 1;
  END IF;
  IF NOT FOUND OR channel = '' THEN
    IF letter <> '' THEN
      SELECT upper(coalesce(refhis_trim(CGXYBM), '')) INTO paid_code
        FROM BM_ZFQD00 WHERE XTCSZM <> '' AND upper(XTCSZM) = upper(letter) LIMIT 1;
    END IF;
    IF letter = '' OR NOT FOUND THEN
      RETURN CASE WHEN reply IN ('000000', 'SUCCESS', '0000', '00') THEN '1' ELSE '0' END;
    END IF;
  END IF;
  RETURN CASE WHEN reply <> '' AND reply = paid_code THEN '1' ELSE '0' END;
END $$;

CREATE OR REPLACE FUNCTION SF_SF_PAYZT0(JGBM00_ text, JKXYBM_ text, JKXYXX_ text, VALUE0_ text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT refhis_paid(JGBM00_, JKXYBM_, VALUE0_)
$$;

CREATE OR REPLACE FUNCTION SF_ZY_PAYZT0(JGBM00_ text, JKXYBM_ text, JKXYXX_ text, VALUE0_ text,
                                        BYRC00_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT refhis_paid(JGBM00_, JKXYBM_, VALUE0_)
$$;

-- SF_SF_GETYYID00(): the hospital id.
CREATE OR REPLACE FUNCTION SF_SF_GETYYID00() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT YYID00::text FROM BM_YYXX00 ORDER BY YYID00 LIMIT 1
$$;

-- SF_SF_ICKH00_CARDNO(card): the number the prepaid platform knows a patient
-- card by: the face number printed on it when the card has one, otherwise
-- the card number as given (trimmed). NULL for an empty card number.
CREATE OR REPLACE FUNCTION SF_SF_ICKH00_CARDNO(ICKH00_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN coalesce(refhis_trim(ICKH00_), '') = '' THEN NULL
              ELSE coalesce((SELECT refhis_trim(KMH000) FROM IC_YHXX00
                              WHERE trim(ICKH00) = refhis_trim(ICKH00_)
                                AND coalesce(trim(KMH000), '') <> ''
                              ORDER BY ZT0000 DESC LIMIT 1),
                            refhis_trim(ICKH00_)) END
$$;

-- SF_ZY_PAY_OTHER(patient, visit id, visit number, operator, operator name,
-- side, direction, method, method name, amount, barcode, refund order,
-- terminal, channel, interface name, request, detail code, department):
-- the messages of a bank terminal the cashier's desk sends besides
-- payments. For '签到' (sign-in) the terminal's fixed-width request:
-- terminal number and operator, 20 GBK bytes each, and the transaction code
-- '00'. NULL for anything else.
CREATE OR REPLACE FUNCTION SF_ZY_PAY_OTHER(
  BRID00_ text, ZYGHID_ text, ZYHGHH_ text, CZY000_ text, CZYXM0_ text, MZZYBZ_ text,
  JFBZ00_ text, ZFFS00_ text, ZFFSMC_ text, JFJE00_ text, FKTM00_ text, TKDDH0_ text,
  ZDBH00_ text, ZFQDBM_ text, JKLXMC_ text, JKQQCS_ text, ZFMXBH_ text, CZYKS0_ text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN refhis_trim(JKLXMC_) = '签到'
              THEN refhis_gbk_rpad(coalesce(refhis_trim(ZDBH00_), ''), 20) ||
                   refhis_gbk_rpad(coalesce(refhis_trim(CZY000_), ''), 20) || '00' END
$$;

-- ---- the RB channel's documents and the mobile-insurance messages ------------

-- A value as XML text: the field rows' element snippets are sent as a
-- document by the RB channel.
CREATE OR REPLACE FUNCTION refhis_xml_text(value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT replace(replace(replace(value, '&', '&amp;'), '<', '&lt;'), '>', '&gt;')
$$;

-- A JSON member "name":"value" as the compact messages write it.
CREATE OR REPLACE FUNCTION refhis_json_member(name text, value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT to_json(name)::text || ':' || to_json(coalesce(value, ''))::text
$$;

-- SF_ZY_GETYDJS_MSGSTR(JKBM00, CJBM00, BRID00, ZYID00, ZYH000, MSGSTR,
-- BYCS00): the settlement message of admission ZYID00 of patient BRID00, a
-- compact JSON text: transType, then param with the patient, the admission,
-- the insurance card (or the card's face number), the admission's charges
-- and the caller's text MSGSTR. NULL for an admission that does not exist.
CREATE OR REPLACE FUNCTION SF_ZY_GETYDJS_MSGSTR(JKBM00_ text, CJBM00_ text, BRID00_ text,
                                                ZYID00_ text, ZYH000_ text, MSGSTR_ text,
                                                BYCS00_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT '{' || refhis_json_member('transType', 'hop.mmpay.msg.push') || ',"param":{' ||
         refhis_json_member('hisCustId', refhis_number_text(refhis_number(BRID00_))) || ',' ||
         refhis_json_member('admissionId', refhis_number_text(refhis_number(ZYID00_))) || ',' ||
         refhis_json_member('inpatientNo', coalesce(refhis_trim(z.ZYH000), '')) || ',' ||
         refhis_json_member('userName', coalesce(refhis_trim(b.BRXM00), '')) || ',' ||
         refhis_json_member('idNo', coalesce(refhis_trim(b.BRZJBH), '')) || ',' ||
         refhis_json_member('cardNo',
                            CASE WHEN coalesce(trim(b.YBKH00), '') NOT IN ('', '0')
                                 THEN trim(b.YBKH00)
                                 ELSE coalesce(refhis_trim(c.KMH000), '') END) || ',' ||
         refhis_json_member('fee', refhis_number_text(
           (SELECT coalesce(sum(y.ZJE000), 0) FROM YJ_YW0000 y
             WHERE y.ZYGHID = z.ZYID00 AND y.BRID00 = z.BRID00 AND y.MZZYBZ = '1'))) || ',' ||
         refhis_json_member('msg', coalesce(refhis_trim(MSGSTR_), '')) || '}}'
    FROM ZY_BRXXB0 z
    JOIN BM_BRXXB0 b ON b.BRID00 = z.BRID00
    LEFT JOIN IC_YHXX00 c ON c.BRID00 = z.BRID00 AND c.ZT0000 = '1'
   WHERE z.ZYID00 = refhis_number(ZYID00_) AND z.BRID00 = refhis_number(BRID00_)
   LIMIT 1
$$;

-- SF_SST_GETICKH00_YKT(card): the hospital card number (ICKH00) of an
-- insurance e-card: the active card whose face or internal number it is,
-- else the active card of the patient whose identity or insurance card
-- number it is. NULL when there is none.
CREATE OR REPLACE FUNCTION SF_SST_GETICKH00_YKT(CARDNO_ text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT refhis_trim(c.ICKH00) FROM IC_YHXX00 c
   WHERE coalesce(refhis_trim(CARDNO_), '') <> '' AND c.ZT0000 = '1'
     AND (trim(c.KMH000) = refhis_trim(CARDNO_) OR trim(c.ICKNBH) = refhis_trim(CARDNO_)
          OR c.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0
                           WHERE trim(BRZJBH) = refhis_trim(CARDNO_)
                              OR trim(YBKH00) = refhis_trim(CARDNO_)))
   ORDER BY CASE WHEN trim(c.KMH000) = refhis_trim(CARDNO_)
                   OR trim(c.ICKNBH) = refhis_trim(CARDNO_) THEN 0 ELSE 1 END, c.BRID00
   LIMIT 1
$$;
