-- The company audit trail: one audit_events row per change of a business row and one
-- audit_event_changes row per changed column, written by the database itself (source
-- "db_trigger"), so that no client can leave a change out or write a false one. Clients write one
-- kind of event themselves, evidence of a check they ran (a VAT number check), through
-- audit_write_event.
--
-- A table joins the trail with one call in its own migration:
--
--   SELECT app.enable_audit_trail('public.trips', entity_type => 'trip', feature => 'work_orders',
--                                 label_column => 'trip_number');
--
-- Private values never reach the trail in the clear: the columns named sensitive, columns whose
-- name says secret (password, token, secret, key material) and every value that is a client-side
-- envelope ({"v":…,"iv":…,"ct":…}) are stored as the marker {"redacted": true}.

CREATE TABLE IF NOT EXISTS public.audit_events (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    occurred_at timestamptz NOT NULL DEFAULT now(),
    entity_type text NOT NULL,
    entity_id text NOT NULL,
    parent_entity_type text,
    parent_entity_id text,
    action text NOT NULL,
    source text NOT NULL DEFAULT 'db_trigger' CHECK (source IN ('app', 'db_trigger', 'system', 'import')),
    actor_kind text NOT NULL DEFAULT 'user' CHECK (actor_kind IN ('user', 'system', 'service')),
    actor_user_id uuid,
    actor_name_snapshot text,
    actor_role_snapshot text,
    feature text,
    table_name text NOT NULL,
    target_label text,
    summary text,
    metadata jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(metadata) = 'object'),
    has_sensitive_changes boolean NOT NULL DEFAULT false,
    change_count integer NOT NULL DEFAULT 0,
    correlation_id text,
    dedupe_key text
);
-- The timeline's order and keyset cursor, per company.
CREATE INDEX IF NOT EXISTS audit_events_timeline_idx ON public.audit_events (company_id, occurred_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS audit_events_entity_idx ON public.audit_events (company_id, entity_type, entity_id);
CREATE INDEX IF NOT EXISTS audit_events_parent_idx ON public.audit_events (company_id, parent_entity_type, parent_entity_id)
    WHERE parent_entity_id IS NOT NULL;
-- A client's write is recorded once however often it is retried.
CREATE UNIQUE INDEX IF NOT EXISTS audit_events_dedupe_idx ON public.audit_events (company_id, dedupe_key)
    WHERE dedupe_key IS NOT NULL;

CREATE TABLE IF NOT EXISTS public.audit_event_changes (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    event_id uuid NOT NULL REFERENCES public.audit_events (id) ON DELETE CASCADE,
    -- Copied from the event so that the read policy needs no join.
    company_id uuid NOT NULL,
    sort_order integer NOT NULL DEFAULT 0,
    field_path text NOT NULL,
    display_mode text NOT NULL DEFAULT 'raw' CHECK (display_mode IN ('raw', 'derived', 'redacted', 'masked')),
    old_value jsonb,
    new_value jsonb,
    is_sensitive boolean NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS audit_event_changes_event_idx ON public.audit_event_changes (event_id, sort_order);

ALTER TABLE public.audit_events ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.audit_event_changes ENABLE ROW LEVEL SECURITY;

-- Written only by the functions below: no client inserts, edits or deletes a trail row.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.audit_events, public.audit_event_changes FROM anon, authenticated;

-- Members read their company's trail; drivers read none of it.
DROP POLICY IF EXISTS audit_events_select ON public.audit_events;
CREATE POLICY audit_events_select ON public.audit_events FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));
DROP POLICY IF EXISTS audit_event_changes_select ON public.audit_event_changes;
CREATE POLICY audit_event_changes_select ON public.audit_event_changes FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));

-- The instant of an event: the server's shifted clock under the test hooks, otherwise the moment
-- of the statement's row (not the transaction's start), so that events of one transaction keep
-- their order.
CREATE OR REPLACE FUNCTION app.audit_now() RETURNS timestamptz
LANGUAGE sql VOLATILE
AS $$
  SELECT coalesce(nullif(current_setting('app.clock_now', true), '')::timestamptz, clock_timestamp())
$$;

-- The events written by one request share one correlation id: its transaction.
CREATE OR REPLACE FUNCTION app.audit_correlation_id() RETURNS text
LANGUAGE sql VOLATILE
AS $$
  SELECT coalesce(nullif(current_setting('app.correlation_id', true), ''), 'tx:' || pg_catalog.txid_current()::text)
$$;

-- A client-side envelope: the JSON text {"v":…,"iv":…,"ct":…} that FieldEncryption writes.
CREATE OR REPLACE FUNCTION app.audit_is_envelope(value jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
  SELECT jsonb_typeof(value) = 'string'
     AND (value #>> '{}') ~ '^\s*\{\s*"v"\s*:'
     AND (value #>> '{}') ~ '"iv"\s*:'
     AND (value #>> '{}') ~ '"ct"\s*:'
$$;

-- A column whose name alone says it holds a secret.
CREATE OR REPLACE FUNCTION app.audit_is_secret_column(column_name text) RETURNS boolean
LANGUAGE sql IMMUTABLE
AS $$
  SELECT lower(column_name) ~ '(password|secret|token|api_key|private_key|encrypted_key|credential)'
$$;

-- Values longer than this are recorded as a summary ("derived"), not copied into the trail.
CREATE OR REPLACE FUNCTION app.audit_max_value_length() RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$ SELECT 4096 $$;

-- Writes one event and its change rows. changes: a list of objects {field_path, old_value,
-- new_value, is_sensitive, display_mode}; private ones are redacted here, whoever sent them.
-- The actor is the caller. Returns the event's id (the existing one for a repeated dedupe key).
CREATE OR REPLACE FUNCTION app.audit_record_event(
    p_company_id uuid, p_entity_type text, p_entity_id text, p_action text, p_feature text,
    p_table_name text, p_target_label text, p_summary text, p_metadata jsonb, p_changes jsonb,
    p_source text, p_parent_entity_type text, p_parent_entity_id text, p_dedupe_key text)
RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  actor uuid := auth.uid();
  kind text;
  actor_name text;
  actor_role text;
  new_event_id uuid;
  change jsonb;
  n_changes integer := 0;
  sensitive boolean;
  mode text;
  old_v jsonb;
  new_v jsonb;
  any_sensitive boolean := false;
  change_rows jsonb := '[]'::jsonb;
BEGIN
  IF actor IS NOT NULL THEN
    kind := 'user';
    SELECT p.name INTO actor_name FROM public.profiles p WHERE p.id = actor;
    SELECT m.role INTO actor_role FROM public.company_members m
      WHERE m.user_id = actor AND m.company_id = p_company_id;
  ELSIF auth.role() = 'service_role' THEN
    kind := 'service';
  ELSE
    kind := 'system';
  END IF;

  FOR change IN SELECT value FROM jsonb_array_elements(coalesce(p_changes, '[]'::jsonb)) LOOP
    IF jsonb_typeof(change) <> 'object' OR coalesce(change ->> 'field_path', '') = '' THEN
      RAISE EXCEPTION 'Every audit change needs a field_path' USING ERRCODE = '22023';
    END IF;
    old_v := change -> 'old_value';
    new_v := change -> 'new_value';
    IF old_v = 'null'::jsonb THEN old_v := NULL; END IF;
    IF new_v = 'null'::jsonb THEN new_v := NULL; END IF;
    mode := coalesce(nullif(change ->> 'display_mode', ''), 'raw');
    IF mode NOT IN ('raw', 'derived', 'redacted', 'masked') THEN
      mode := 'raw';
    END IF;
    sensitive := coalesce((change ->> 'is_sensitive')::boolean, false)
                 OR mode IN ('redacted', 'masked')
                 OR app.audit_is_secret_column(change ->> 'field_path')
                 OR coalesce(app.audit_is_envelope(old_v), false)
                 OR coalesce(app.audit_is_envelope(new_v), false);
    IF sensitive THEN
      IF old_v IS NOT NULL THEN old_v := '{"redacted": true}'::jsonb; END IF;
      IF new_v IS NOT NULL THEN new_v := '{"redacted": true}'::jsonb; END IF;
      IF mode NOT IN ('redacted', 'masked') THEN mode := 'redacted'; END IF;
      any_sensitive := true;
    ELSIF length(coalesce(old_v::text, '')) > app.audit_max_value_length()
          OR length(coalesce(new_v::text, '')) > app.audit_max_value_length() THEN
      IF old_v IS NOT NULL THEN old_v := jsonb_build_object('derived', true, 'length', length(old_v::text)); END IF;
      IF new_v IS NOT NULL THEN new_v := jsonb_build_object('derived', true, 'length', length(new_v::text)); END IF;
      mode := 'derived';
    END IF;
    change_rows := change_rows || jsonb_build_array(jsonb_build_object(
      'sort_order', n_changes, 'field_path', change ->> 'field_path', 'display_mode', mode,
      'old_value', old_v, 'new_value', new_v, 'is_sensitive', sensitive));
    n_changes := n_changes + 1;
  END LOOP;

  INSERT INTO public.audit_events AS e (
      company_id, occurred_at, entity_type, entity_id, parent_entity_type, parent_entity_id, action,
      source, actor_kind, actor_user_id, actor_name_snapshot, actor_role_snapshot, feature,
      table_name, target_label, summary, metadata, has_sensitive_changes, change_count,
      correlation_id, dedupe_key)
  VALUES (
      p_company_id, app.audit_now(), p_entity_type, p_entity_id, p_parent_entity_type,
      p_parent_entity_id, p_action, p_source, kind, actor, actor_name, actor_role, p_feature,
      p_table_name, p_target_label, p_summary, coalesce(p_metadata, '{}'::jsonb), any_sensitive,
      n_changes, app.audit_correlation_id(), nullif(p_dedupe_key, ''))
  ON CONFLICT (company_id, dedupe_key) WHERE dedupe_key IS NOT NULL DO NOTHING
  RETURNING e.id INTO new_event_id;

  IF new_event_id IS NULL THEN
    SELECT e.id INTO new_event_id FROM public.audit_events e
      WHERE e.company_id = p_company_id AND e.dedupe_key = p_dedupe_key;
    RETURN new_event_id;
  END IF;

  INSERT INTO public.audit_event_changes (event_id, company_id, sort_order, field_path, display_mode,
                                          old_value, new_value, is_sensitive)
  SELECT new_event_id, p_company_id, (r ->> 'sort_order')::integer, r ->> 'field_path', r ->> 'display_mode',
         nullif(r -> 'old_value', 'null'::jsonb), nullif(r -> 'new_value', 'null'::jsonb),
         (r ->> 'is_sensitive')::boolean
  FROM jsonb_array_elements(change_rows) AS r;
  RETURN new_event_id;
END
$$;
REVOKE ALL ON FUNCTION app.audit_record_event(uuid, text, text, text, text, text, text, text, jsonb, jsonb,
                                              text, text, text, text) FROM PUBLIC;

-- The row trigger behind enable_audit_trail. Arguments (texts, '' for none): entity type,
-- feature, sensitive columns (comma-separated), label column, company column, user column (the
-- company is then the user's membership), parent entity type, parent id column, ignored columns.
CREATE OR REPLACE FUNCTION app.audit_row_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  entity_type text := TG_ARGV[0];
  feature text := nullif(TG_ARGV[1], '');
  sensitive_columns text[] := string_to_array(nullif(TG_ARGV[2], ''), ',');
  label_column text := nullif(TG_ARGV[3], '');
  company_column text := nullif(TG_ARGV[4], '');
  user_column text := nullif(TG_ARGV[5], '');
  parent_type text := nullif(TG_ARGV[6], '');
  parent_column text := nullif(TG_ARGV[7], '');
  ignored_columns text[] := coalesce(string_to_array(nullif(TG_ARGV[8], ''), ','), '{}')
                            || ARRAY['created_at', 'updated_at'];
  old_row jsonb := CASE WHEN TG_OP IN ('UPDATE', 'DELETE') THEN to_jsonb(OLD) END;
  new_row jsonb := CASE WHEN TG_OP IN ('INSERT', 'UPDATE') THEN to_jsonb(NEW) END;
  row_now jsonb := coalesce(new_row, old_row);
  company uuid;
  label jsonb;
  changes jsonb := '[]'::jsonb;
  col_name text;
  action text := CASE TG_OP WHEN 'INSERT' THEN 'create' WHEN 'UPDATE' THEN 'update' ELSE 'delete' END;
BEGIN
  IF company_column IS NOT NULL THEN
    company := (row_now ->> company_column)::uuid;
  ELSIF user_column IS NOT NULL THEN
    SELECT m.company_id INTO company FROM public.company_members m
      WHERE m.user_id = (row_now ->> user_column)::uuid;
  END IF;
  -- Rows outside any company leave no trail; neither do rows of a company being deleted (its
  -- trail goes with it).
  IF company IS NULL OR NOT EXISTS (SELECT 1 FROM public.companies c WHERE c.id = company) THEN
    RETURN NULL;
  END IF;

  -- In the table's column order.
  FOR col_name IN SELECT a.attname::text FROM pg_catalog.pg_attribute a
                  WHERE a.attrelid = TG_RELID AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum LOOP
    CONTINUE WHEN col_name = ANY (ignored_columns);
    IF TG_OP = 'UPDATE' THEN
      CONTINUE WHEN (old_row -> col_name) IS NOT DISTINCT FROM (new_row -> col_name);
    ELSE
      CONTINUE WHEN col_name = 'id' OR jsonb_typeof(row_now -> col_name) = 'null';
    END IF;
    changes := changes || jsonb_build_array(jsonb_build_object(
      'field_path', col_name,
      'old_value', CASE WHEN old_row IS NULL THEN NULL ELSE old_row -> col_name END,
      'new_value', CASE WHEN new_row IS NULL THEN NULL ELSE new_row -> col_name END,
      'is_sensitive', col_name = ANY (coalesce(sensitive_columns, '{}'))));
  END LOOP;
  IF TG_OP = 'UPDATE' AND jsonb_array_length(changes) = 0 THEN
    RETURN NULL;
  END IF;

  IF label_column IS NOT NULL THEN
    label := row_now -> label_column;
    IF label_column = ANY (coalesce(sensitive_columns, '{}')) OR app.audit_is_envelope(label)
       OR jsonb_typeof(label) <> 'string' THEN
      label := NULL;
    END IF;
  END IF;

  PERFORM app.audit_record_event(
    company, entity_type, coalesce(row_now ->> 'id', ''), action, feature, TG_TABLE_NAME,
    nullif(label #>> '{}', ''), NULL, '{}'::jsonb, changes, 'db_trigger',
    CASE WHEN parent_column IS NOT NULL AND row_now ->> parent_column IS NOT NULL THEN parent_type END,
    CASE WHEN parent_column IS NOT NULL THEN row_now ->> parent_column END, NULL);
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.audit_row_change() FROM PUBLIC;

-- Lets a table join the audit trail (see the head of this file). Call it again to change the
-- options: the trigger is replaced.
--   entity_type        the singular type the trail shows ("trip", "bank_account")
--   feature            the application area ("work_orders", "settings")
--   sensitive_columns  columns always redacted (envelopes and secret names are redacted anyway)
--   label_column       a column that names the record (a number, a name)
--   company_column     the row's company; NULL with user_column: the company of that user
--   parent_*           the record this one belongs to (an invoice's line → the invoice)
--   ignored_columns    columns whose changes are noise (counters)
CREATE OR REPLACE FUNCTION app.enable_audit_trail(
    target regclass, entity_type text, feature text,
    sensitive_columns text[] DEFAULT '{}', label_column text DEFAULT NULL,
    company_column text DEFAULT 'company_id', user_column text DEFAULT NULL,
    parent_entity_type text DEFAULT NULL, parent_column text DEFAULT NULL,
    ignored_columns text[] DEFAULT '{}')
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  name text := (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = target);
  col text;
BEGIN
  IF coalesce(entity_type, '') = '' THEN
    RAISE EXCEPTION 'enable_audit_trail: an entity type is required';
  END IF;
  IF company_column IS NULL AND user_column IS NULL THEN
    RAISE EXCEPTION 'enable_audit_trail: % needs a company or a user column', target;
  END IF;
  -- Every named column must exist, so that a typo fails the migration, not every later write.
  FOR col IN SELECT unnest(sensitive_columns || ignored_columns
                           || ARRAY[label_column, company_column, user_column, parent_column]) LOOP
    CONTINUE WHEN col IS NULL;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                   WHERE a.attrelid = target AND a.attname = col AND a.attnum > 0 AND NOT a.attisdropped) THEN
      RAISE EXCEPTION 'enable_audit_trail: % has no column %', target, col;
    END IF;
    IF position(',' IN col) > 0 THEN
      RAISE EXCEPTION 'enable_audit_trail: column names with commas are not supported (%)', col;
    END IF;
  END LOOP;
  EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', name || '_audit', target);
  EXECUTE format('CREATE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %s FOR EACH ROW '
                 'EXECUTE FUNCTION app.audit_row_change(%L, %L, %L, %L, %L, %L, %L, %L, %L)',
                 name || '_audit', target, entity_type, coalesce(feature, ''),
                 array_to_string(sensitive_columns, ','), coalesce(label_column, ''),
                 coalesce(company_column, ''), coalesce(user_column, ''),
                 coalesce(parent_entity_type, ''), coalesce(parent_column, ''),
                 array_to_string(ignored_columns, ','));
END
$$;
REVOKE ALL ON FUNCTION app.enable_audit_trail(regclass, text, text, text[], text, text, text, text, text, text[]) FROM PUBLIC;

-- The client's own audit write (evidence of a check it ran). Only a member of the company writes
-- to its trail, only with the sources a client may claim, and a repeated dedupe key records
-- nothing new.
CREATE OR REPLACE FUNCTION public.audit_write_event(
    p_company_id uuid, p_entity_type text, p_entity_id text, p_action text, p_feature text,
    p_table_name text, p_target_label text, p_summary text, p_metadata jsonb, p_changes jsonb,
    p_source text, p_parent_entity_type text DEFAULT NULL, p_parent_entity_id text DEFAULT NULL,
    p_dedupe_key text DEFAULT NULL)
RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'Not signed in' USING ERRCODE = '42501';
  END IF;
  IF p_company_id IS NULL OR NOT EXISTS (
      SELECT 1 FROM public.company_members m WHERE m.user_id = auth.uid() AND m.company_id = p_company_id) THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF coalesce(p_source, '') NOT IN ('app', 'import') THEN
    RAISE EXCEPTION 'Unsupported audit source: %', p_source USING ERRCODE = '22023';
  END IF;
  IF coalesce(trim(p_entity_type), '') = '' OR coalesce(trim(p_action), '') = ''
     OR coalesce(trim(p_table_name), '') = '' OR p_entity_id IS NULL THEN
    RAISE EXCEPTION 'An audit event needs an entity type, an entity id, an action and a table name'
      USING ERRCODE = '22023';
  END IF;
  IF p_metadata IS NOT NULL AND jsonb_typeof(p_metadata) <> 'object' THEN
    RAISE EXCEPTION 'Audit metadata must be an object' USING ERRCODE = '22023';
  END IF;
  IF p_changes IS NOT NULL AND jsonb_typeof(p_changes) <> 'array' THEN
    RAISE EXCEPTION 'Audit changes must be a list' USING ERRCODE = '22023';
  END IF;
  RETURN app.audit_record_event(p_company_id, p_entity_type, p_entity_id, p_action, p_feature, p_table_name,
                                p_target_label, p_summary, p_metadata, p_changes, p_source,
                                p_parent_entity_type, p_parent_entity_id, p_dedupe_key);
END
$$;
REVOKE ALL ON FUNCTION public.audit_write_event(uuid, text, text, text, text, text, text, text, jsonb, jsonb,
                                                text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.audit_write_event(uuid, text, text, text, text, text, text, text, jsonb, jsonb,
                                                   text, text, text, text) TO authenticated;

-- The business tables that exist so far. Later tables join in their own migrations.
SELECT app.enable_audit_trail('public.companies', entity_type => 'company', feature => 'settings',
                              label_column => 'name', company_column => 'id');
SELECT app.enable_audit_trail('public.company_members', entity_type => 'company_member', feature => 'team');
SELECT app.enable_audit_trail('public.company_invitations', entity_type => 'company_invitation', feature => 'team',
                              label_column => 'invited_email');
SELECT app.enable_audit_trail('public.company_settings', entity_type => 'company_settings', feature => 'settings');
SELECT app.enable_audit_trail('public.profiles', entity_type => 'profile', feature => 'settings',
                              label_column => 'name', company_column => NULL, user_column => 'id');
SELECT app.enable_audit_trail('public.trucks', entity_type => 'truck', feature => 'fleet',
                              label_column => 'plate_number');
SELECT app.enable_audit_trail('public.workers', entity_type => 'worker', feature => 'workers',
                              label_column => 'name');
SELECT app.enable_audit_trail('public.customers', entity_type => 'customer', feature => 'customers',
                              sensitive_columns => ARRAY['email', 'phone_number', 'eik', 'responsible_person',
                                                         'address', 'iban'],
                              label_column => 'name');
SELECT app.enable_audit_trail('public.customer_contractors', entity_type => 'customer_contractor',
                              feature => 'customers', label_column => 'contractor_name',
                              parent_entity_type => 'customer', parent_column => 'customer_id',
                              ignored_columns => ARRAY['last_used_at']);
SELECT app.enable_audit_trail('public.maintenance_schedules', entity_type => 'maintenance_schedule',
                              feature => 'fleet', parent_entity_type => 'truck', parent_column => 'truck_id');
SELECT app.enable_audit_trail('public.maintenance_records', entity_type => 'maintenance_record',
                              feature => 'fleet', parent_entity_type => 'truck', parent_column => 'truck_id');
SELECT app.enable_audit_trail('public.driver_advances', entity_type => 'driver_advance', feature => 'workers',
                              parent_entity_type => 'worker', parent_column => 'worker_id');
