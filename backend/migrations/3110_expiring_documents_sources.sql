-- The home dashboard's expiring documents, gathered from the sources that the areas register.
--
-- A source is a view with one row per dated document and the columns
--   company_id, id, document_type, title, expiration_date, entity_id, entity_name, entity_type
-- (any types that cast to uuid, text and timestamptz). The area that owns a kind of document
-- creates its view in its own migration and registers it with
--   SELECT app.register_expiring_document_source('<source>', '<schema>.<view>');
-- and get_expiring_documents reads every registered view, so a new kind of document never
-- rewrites the procedure. Views are security_invoker: the caller's row-level security applies to
-- every source, as it did when the sources were written into the procedure.

CREATE TABLE IF NOT EXISTS app.expiring_document_sources (
    source text PRIMARY KEY CHECK (source ~ '^[a-z][a-z0-9_]*$'),
    relation regclass NOT NULL UNIQUE
);
REVOKE ALL ON app.expiring_document_sources FROM PUBLIC;
GRANT SELECT ON app.expiring_document_sources TO authenticated, service_role;

CREATE OR REPLACE FUNCTION app.register_expiring_document_source(p_source text, p_relation regclass) RETURNS void
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF NOT app.has_columns(p_relation::text, ARRAY['company_id', 'id', 'document_type', 'title', 'expiration_date',
                                                 'entity_id', 'entity_name', 'entity_type']) THEN
    RAISE EXCEPTION 'expiring document source % (%) lacks a column the dashboard reads', p_source, p_relation
      USING ERRCODE = '42703';
  END IF;
  INSERT INTO app.expiring_document_sources (source, relation) VALUES (p_source, p_relation)
  ON CONFLICT (source) DO UPDATE SET relation = EXCLUDED.relation;
END
$$;
-- Registering is a schema change: migrations (the owner) only.
REVOKE ALL ON FUNCTION app.register_expiring_document_source(text, regclass) FROM PUBLIC;

-- --- the sources of today -----------------------------------------------------------------------

CREATE OR REPLACE VIEW app.expiring_truck_documents WITH (security_invoker = true) AS
  SELECT t.company_id, d.id::text AS id, d.document_type::text AS document_type, d.title::text AS title,
         d.expiration_date::timestamptz AS expiration_date, t.id::text AS entity_id,
         t.plate_number::text AS entity_name, 'truck'::text AS entity_type
  FROM public.truck_documents d JOIN public.trucks t ON t.id = d.truck_id
  WHERE coalesce(d.is_active, true) AND d.expiration_date IS NOT NULL;
REVOKE ALL ON app.expiring_truck_documents FROM PUBLIC;
GRANT SELECT ON app.expiring_truck_documents TO authenticated, service_role;

CREATE OR REPLACE VIEW app.expiring_worker_documents WITH (security_invoker = true) AS
  SELECT w.company_id, d.id::text AS id, d.type::text AS document_type,
         coalesce(nullif(btrim(d.custom_type_name), ''), d.type)::text AS title, d.expiry_date AS expiration_date,
         w.id::text AS entity_id, w.name::text AS entity_name, 'worker'::text AS entity_type
  FROM public.worker_documents d JOIN public.workers w ON w.id = d.worker_id
  WHERE d.expiry_date IS NOT NULL;
REVOKE ALL ON app.expiring_worker_documents FROM PUBLIC;
GRANT SELECT ON app.expiring_worker_documents TO authenticated, service_role;

SELECT app.register_expiring_document_source('truck_documents', 'app.expiring_truck_documents');
SELECT app.register_expiring_document_source('worker_documents', 'app.expiring_worker_documents');

-- --- the procedure --------------------------------------------------------------------------------

-- Documents whose expiry falls on or before today + p_days_ahead in Sofia (past ones included),
-- soonest first. The names of the views come from the catalog (a registration whose view was
-- dropped is skipped) and are quoted with %I; the company and the days are parameters.
CREATE OR REPLACE FUNCTION public.get_expiring_documents(p_company_id uuid, p_days_ahead integer DEFAULT 30)
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  parts text[];
  result jsonb;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  SELECT array_agg(format($q$
      SELECT s.id::text, s.document_type::text, s.title::text, s.expiration_date::timestamptz,
             s.entity_id::text, s.entity_name::text, s.entity_type::text
      FROM %I.%I s WHERE s.company_id = $1$q$, n.nspname, c.relname) ORDER BY r.source)
    INTO parts
  FROM app.expiring_document_sources r
  JOIN pg_catalog.pg_class c ON c.oid = r.relation
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace;
  IF parts IS NULL THEN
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
