-- Change capture for realtime. A row trigger on every published table writes the change, with
-- the whole old and new rows, into a queue table and wakes the server with an empty NOTIFY; the
-- server takes the queued rows, so payloads never meet NOTIFY's 8000-byte limit and deletes carry
-- their full old record without logical decoding. Tables opt in with realtime.publish().

CREATE SCHEMA IF NOT EXISTS realtime;
REVOKE ALL ON SCHEMA realtime FROM PUBLIC;
GRANT USAGE ON SCHEMA realtime TO service_role;

-- The tables of public whose changes reach subscribers.
CREATE TABLE IF NOT EXISTS realtime.published_tables (
    table_name text PRIMARY KEY,
    published_at timestamptz NOT NULL DEFAULT now()
);

-- Changes waiting for the server. Rows live from the writer's commit until the server takes
-- them, a few milliseconds; whatever a stopped server left behind is taken (and dropped, as
-- nobody can be subscribed) on its next start.
CREATE TABLE IF NOT EXISTS realtime.changes (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    table_name text NOT NULL,
    type text NOT NULL CHECK (type IN ('INSERT', 'UPDATE', 'DELETE')),
    record jsonb,
    old_record jsonb,
    captured_at timestamptz NOT NULL DEFAULT clock_timestamp()
);

REVOKE ALL ON realtime.published_tables, realtime.changes FROM PUBLIC;
GRANT SELECT ON realtime.published_tables TO service_role;

-- Runs as the writer's transaction, whatever its role: SECURITY DEFINER, because writers have no
-- rights on the queue. The NOTIFY payload is empty on purpose: identical notifications of one
-- transaction fold into one, so a bulk write wakes the server once.
CREATE OR REPLACE FUNCTION realtime.capture_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  INSERT INTO realtime.changes (table_name, type, record, old_record)
  VALUES (TG_TABLE_NAME, TG_OP,
          CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END,
          CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END);
  PERFORM pg_notify('realtime_changes', '');
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION realtime.capture_change() FROM PUBLIC;

-- Publishes a table of public: later migrations call SELECT realtime.publish('public.trips').
-- Calling it again is harmless.
CREATE OR REPLACE FUNCTION realtime.publish(target regclass) RETURNS void
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  schema_name text;
  relation_name text;
BEGIN
  SELECT n.nspname, c.relname INTO schema_name, relation_name
  FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  WHERE c.oid = target AND c.relkind = 'r';
  IF relation_name IS NULL THEN
    RAISE EXCEPTION 'realtime.publish: % is not a table', target;
  END IF;
  IF schema_name <> 'public' THEN
    RAISE EXCEPTION 'realtime.publish: only tables of public are published, not %', target;
  END IF;
  EXECUTE format('DROP TRIGGER IF EXISTS realtime_capture ON %s', target);
  EXECUTE format('CREATE TRIGGER realtime_capture AFTER INSERT OR UPDATE OR DELETE ON %s '
                 'FOR EACH ROW EXECUTE FUNCTION realtime.capture_change()', target);
  INSERT INTO realtime.published_tables (table_name) VALUES (relation_name) ON CONFLICT DO NOTHING;
END
$$;

CREATE OR REPLACE FUNCTION realtime.unpublish(target regclass) RETURNS void
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  EXECUTE format('DROP TRIGGER IF EXISTS realtime_capture ON %s', target);
  DELETE FROM realtime.published_tables p
  WHERE p.table_name = (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = target);
END
$$;
REVOKE ALL ON FUNCTION realtime.publish(regclass), realtime.unpublish(regclass) FROM PUBLIC;

-- Takes the oldest queued changes, oldest first. Only the server calls it, as service_role.
CREATE OR REPLACE FUNCTION realtime.take_changes(max_rows integer)
RETURNS TABLE (id bigint, table_name text, type text, record jsonb, old_record jsonb, commit_timestamp text)
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  WITH taken AS (
    DELETE FROM realtime.changes c
    WHERE c.id IN (SELECT q.id FROM realtime.changes q ORDER BY q.id LIMIT max_rows FOR UPDATE SKIP LOCKED)
    RETURNING c.*
  )
  SELECT t.id, t.table_name, t.type, t.record, t.old_record,
         to_char(t.captured_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
  FROM taken t
  ORDER BY t.id
$$;
REVOKE ALL ON FUNCTION realtime.take_changes(integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION realtime.take_changes(integer) TO service_role;
