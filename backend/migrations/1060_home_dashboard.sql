-- The home dashboard's procedures: documents about to expire, the records the user opened last,
-- and the work queues (saved drafts; completed work orders without documents).
--
-- They read tables that other subsystems own (trips, invoices and notes, document tables). Each
-- piece is used only when its table and columns exist, so the procedures answer from the first
-- migration on and grow with the schema. They run as the caller: row-level security applies to
-- every read, and a company other than the caller's is refused.

CREATE OR REPLACE FUNCTION app.has_columns(relation text, columns text[]) RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT to_regclass(relation) IS NOT NULL AND (
    SELECT count(DISTINCT a.attname) = cardinality(columns)
    FROM pg_catalog.pg_attribute a
    WHERE a.attrelid = to_regclass(relation) AND a.attnum > 0 AND NOT a.attisdropped
      AND a.attname = ANY (columns))
$$;
GRANT EXECUTE ON FUNCTION app.has_columns(text, text[]) TO anon, authenticated, service_role;

CREATE OR REPLACE FUNCTION app.require_caller_company(p_company_id uuid) RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'not a member of this company' USING ERRCODE = '42501';
  END IF;
END
$$;
GRANT EXECUTE ON FUNCTION app.require_caller_company(uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.get_expiring_documents(p_company_id uuid, p_days_ahead integer DEFAULT 30)
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  parts text[] := '{}';
  result jsonb;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  IF app.has_columns('public.truck_documents', ARRAY['id', 'truck_id', 'document_type', 'title', 'expiration_date', 'is_active']) THEN
    parts := parts || $q$
      SELECT d.id::text AS id, d.document_type::text AS document_type, d.title::text AS title,
             d.expiration_date::timestamptz AS expiration_date, t.id::text AS entity_id,
             t.plate_number::text AS entity_name, 'truck'::text AS entity_type
      FROM public.truck_documents d JOIN public.trucks t ON t.id = d.truck_id
      WHERE t.company_id = $1 AND coalesce(d.is_active, true) AND d.expiration_date IS NOT NULL$q$;
  END IF;
  IF app.has_columns('public.worker_documents', ARRAY['id', 'worker_id', 'document_type', 'title', 'expiration_date']) THEN
    parts := parts || $q$
      SELECT d.id::text, d.document_type::text, d.title::text, d.expiration_date::timestamptz,
             w.id::text, w.name::text, 'worker'::text
      FROM public.worker_documents d JOIN public.workers w ON w.id = d.worker_id
      WHERE w.company_id = $1 AND d.expiration_date IS NOT NULL$q$;
  END IF;
  IF cardinality(parts) = 0 THEN
    RETURN '[]'::jsonb;
  END IF;
  EXECUTE format($q$
    SELECT coalesce(jsonb_agg(jsonb_build_object(
             'id', x.id, 'document_type', x.document_type, 'title', x.title,
             'expiration_date', x.expiration_date,
             'days_until_expiration', (x.expiration_date AT TIME ZONE 'Europe/Sofia')::date - app.today_sofia(),
             'entity_id', x.entity_id, 'entity_name', x.entity_name, 'entity_type', x.entity_type)
             ORDER BY x.expiration_date, x.id), '[]'::jsonb)
    FROM (%s) AS x (id, document_type, title, expiration_date, entity_id, entity_name, entity_type)
    WHERE (x.expiration_date AT TIME ZONE 'Europe/Sofia')::date <= app.today_sofia() + $2$q$,
    array_to_string(parts, ' UNION ALL '))
  INTO result USING p_company_id, coalesce(p_days_ahead, 30);
  RETURN result;
END
$$;

-- The kinds of home records: their table and number column.
CREATE OR REPLACE FUNCTION app.home_record_sources() RETURNS TABLE (record_type text, relation text, number_column text)
LANGUAGE sql IMMUTABLE
AS $$
  VALUES ('invoice', 'invoices', 'invoice_number'),
         ('credit_note', 'credit_notes', 'credit_note_number'),
         ('debit_note', 'debit_notes', 'debit_note_number'),
         ('work_order', 'trips', 'trip_number')
$$;

CREATE OR REPLACE FUNCTION public.dashboard_home_records(p_company_id uuid, p_records jsonb)
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  source record;
  ids text[];
  found jsonb;
  result jsonb := '[]'::jsonb;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  IF p_records IS NULL OR jsonb_typeof(p_records) <> 'array' THEN
    RETURN result;
  END IF;
  FOR source IN SELECT * FROM app.home_record_sources() LOOP
    SELECT array_agg(DISTINCT e ->> 'record_id') INTO ids
    FROM jsonb_array_elements(p_records) AS e
    WHERE jsonb_typeof(e) = 'object' AND e ->> 'record_type' = source.record_type AND e ->> 'record_id' IS NOT NULL;
    IF ids IS NULL OR NOT app.has_columns('public.' || source.relation,
                                          ARRAY['id', 'company_id', 'updated_at', source.number_column]) THEN
      CONTINUE;
    END IF;
    EXECUTE format($q$
      SELECT coalesce(jsonb_agg(jsonb_build_object('record_type', $3, 'record_id', r.id::text,
                                                   'record_number', coalesce(r.%I::text, ''),
                                                   'updated_at', r.updated_at)), '[]'::jsonb)
      FROM public.%I r WHERE r.company_id = $1 AND r.id::text = ANY ($2)$q$,
      source.number_column, source.relation)
    INTO found USING p_company_id, ids, source.record_type;
    result := result || found;
  END LOOP;
  RETURN result;
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_home_queue(p_company_id uuid, p_category text, p_offset integer,
                                                       p_limit integer)
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  source record;
  parts text[] := '{}';
  items jsonb;
  total bigint;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  IF p_category IS NULL OR p_category NOT IN ('drafts', 'missing_paperwork') THEN
    RAISE EXCEPTION 'unknown home queue: %', p_category USING ERRCODE = '22023';
  END IF;
  IF p_category = 'drafts' THEN
    FOR source IN SELECT * FROM app.home_record_sources() LOOP
      IF app.has_columns('public.' || source.relation,
                         ARRAY['id', 'company_id', 'updated_at', 'status', source.number_column]) THEN
        parts := parts || format($q$
          SELECT %L::text, r.id::text, coalesce(r.%I::text, ''), r.updated_at
          FROM public.%I r WHERE r.company_id = $1 AND r.status::text = 'draft'$q$,
          source.record_type, source.number_column, source.relation);
      END IF;
    END LOOP;
  ELSIF app.has_columns('public.trips', ARRAY['id', 'company_id', 'updated_at', 'status', 'trip_number']) THEN
    parts := parts || CASE WHEN app.has_columns('public.trip_custom_attachments', ARRAY['trip_id']) THEN $q$
          SELECT 'work_order'::text, r.id::text, coalesce(r.trip_number::text, ''), r.updated_at
          FROM public.trips r WHERE r.company_id = $1 AND r.status::text = 'completed'
            AND NOT EXISTS (SELECT 1 FROM public.trip_custom_attachments a WHERE a.trip_id::text = r.id::text)$q$
      ELSE $q$
          SELECT 'work_order'::text, r.id::text, coalesce(r.trip_number::text, ''), r.updated_at
          FROM public.trips r WHERE r.company_id = $1 AND r.status::text = 'completed'$q$ END;
  END IF;
  IF cardinality(parts) = 0 THEN
    RETURN jsonb_build_object('items', '[]'::jsonb, 'total_count', 0);
  END IF;
  EXECUTE format($q$
    WITH queue (record_type, record_id, record_number, updated_at) AS (%s)
    SELECT (SELECT count(*) FROM queue),
           coalesce((SELECT jsonb_agg(jsonb_build_object('record_type', p.record_type, 'record_id', p.record_id,
                                                         'record_number', p.record_number, 'updated_at', p.updated_at)
                                      ORDER BY p.updated_at DESC, p.record_id)
                     FROM (SELECT * FROM queue ORDER BY updated_at DESC, record_id
                           OFFSET $2 LIMIT $3) p), '[]'::jsonb)$q$,
    array_to_string(parts, ' UNION ALL '))
  INTO total, items USING p_company_id, greatest(coalesce(p_offset, 0), 0),
                             least(greatest(coalesce(p_limit, 20), 0), 500);
  RETURN jsonb_build_object('items', items, 'total_count', total);
END
$$;
