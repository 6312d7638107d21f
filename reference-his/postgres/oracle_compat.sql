-- The Oracle-style helpers the hospital's statements use on PostgreSQL: dual,
-- nvl and decode. Where the server has the orafce extension (and the
-- installing role may create it) orafce provides them; otherwise the
-- definitions below do. A database that already has its own (a
-- PostgreSQL-derived server with Oracle compatibility built in) keeps them.
--
-- Setting refhis.orafce to 'off' in the session before installing uses the
-- definitions below even where orafce is available.
--
-- Runs in the installer's transaction: every statement ends with ';' at the
-- end of a line, and $$ bodies are kept whole.

DO $$
DECLARE
  wanted boolean := coalesce(current_setting('refhis.orafce', true), '') <> 'off'
                    AND EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'orafce');
  path text;
BEGIN
  IF NOT wanted THEN
    RETURN;
  END IF;
  BEGIN
    CREATE EXTENSION IF NOT EXISTS orafce;
  EXCEPTION WHEN OTHERS THEN
    RAISE NOTICE 'orafce not created (%); the schema defines its own helpers', SQLERRM;
    RETURN;
  END;
  -- orafce keeps its objects in the schema "oracle": put it on the path, for
  -- this session and for every later connection to this database.
  IF NOT 'oracle' = ANY (current_schemas(false)) THEN
    path := current_setting('search_path') || ', oracle';
    PERFORM set_config('search_path', path, false);
    BEGIN
      EXECUTE format('ALTER DATABASE %I SET search_path = %s', current_database(), path);
    EXCEPTION WHEN insufficient_privilege THEN
      RAISE NOTICE 'add the schema oracle to the search_path of the hospital''s connections';
    END;
  END IF;
END $$;

-- Whatever is still missing is defined in the first schema of the path.
DO $$
DECLARE
  visible oid[] := ARRAY(SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(true)));
  -- anycompatible (PostgreSQL 13) unifies a column and a literal of another
  -- numeric type, as Oracle converts them; older servers match exact types.
  generic text := CASE WHEN current_setting('server_version_num')::int >= 130000
                       THEN 'anycompatible' ELSE 'anyelement' END;
  result_type text;
  pairs int;
  args text;
  body text;
BEGIN
  IF to_regclass('dual') IS NULL THEN
    CREATE VIEW dual AS SELECT 'X'::varchar(1) AS dummy;
  END IF;

  IF NOT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'nvl' AND pronamespace = ANY (visible)) THEN
    EXECUTE format('CREATE FUNCTION nvl(%1$s, %1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE '
                   'AS ''SELECT coalesce($1, $2)''', generic);
  END IF;

  -- decode(expr, search1, result1, ..., [default]): the first search equal
  -- to expr gives its result, NULL matching NULL; else the default or NULL.
  -- The server's own decode(text, text) (bytes from an encoding) is not
  -- this one, so the test is for three arguments or more. The result types
  -- are those of the hospital's columns: a quoted literal picks text.
  IF NOT EXISTS (SELECT 1 FROM pg_proc
                  WHERE proname = 'decode' AND pronargs >= 3 AND pronamespace = ANY (visible)) THEN
    FOREACH result_type IN ARRAY ARRAY['text', 'numeric', 'timestamp'] LOOP
      FOR pairs IN 1..10 LOOP
        args := generic || ', ' || generic || ', ' || result_type;
        body := 'SELECT CASE WHEN $1 IS NOT DISTINCT FROM $2 THEN $3';
        FOR i IN 2..pairs LOOP
          args := args || ', ' || generic || ', ' || result_type;
          body := body || format(' WHEN $1 IS NOT DISTINCT FROM $%s THEN $%s', 2 * i, 2 * i + 1);
        END LOOP;
        EXECUTE format('CREATE FUNCTION decode(%s) RETURNS %s LANGUAGE sql IMMUTABLE AS %L',
                       args, result_type, body || ' END');
        EXECUTE format('CREATE FUNCTION decode(%s, %s) RETURNS %s LANGUAGE sql IMMUTABLE AS %L',
                       args, result_type, result_type,
                       body || format(' ELSE $%s END', 2 * pairs + 2));
      END LOOP;
    END LOOP;
  END IF;
END $$;
