-- Workers' papers (licence, identity document, certificates) with their expiry dates, the driver
-- app switch of a company, and the people hub's counts of work orders per worker and customer.

-- --- worker documents -------------------------------------------------------------------------

-- The id is chosen by the client; the file lives in bucket worker-documents under the company's
-- folder and file_url is its storage reference.
CREATE TABLE IF NOT EXISTS public.worker_documents (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    worker_id uuid NOT NULL REFERENCES public.workers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    type text NOT NULL,
    custom_type_name text,
    file_url text NOT NULL,
    file_name text NOT NULL,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    expiry_date timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS worker_documents_worker_idx ON public.worker_documents (company_id, worker_id, uploaded_at DESC);

SELECT app.install_row_triggers('public.worker_documents');
ALTER TABLE public.worker_documents ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS worker_documents_company ON public.worker_documents;
CREATE POLICY worker_documents_company ON public.worker_documents FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_company_worker(worker_id));
REVOKE ALL ON public.worker_documents FROM anon;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.worker_documents TO authenticated;
GRANT ALL ON public.worker_documents TO service_role;
SELECT realtime.publish('public.worker_documents');

-- --- expiring documents -----------------------------------------------------------------------

-- The home dashboard's expiring documents with the workers' papers read from the columns they
-- really have (type, custom_type_name, expiry_date); the earlier worker branch asked for columns
-- this table never had and so left every worker document out.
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
    parts := array_append(parts, $q$
      SELECT d.id::text AS id, d.document_type::text AS document_type, d.title::text AS title,
             d.expiration_date::timestamptz AS expiration_date, t.id::text AS entity_id,
             t.plate_number::text AS entity_name, 'truck'::text AS entity_type
      FROM public.truck_documents d JOIN public.trucks t ON t.id = d.truck_id
      WHERE t.company_id = $1 AND coalesce(d.is_active, true) AND d.expiration_date IS NOT NULL$q$);
  END IF;
  parts := array_append(parts, $q$
    SELECT d.id::text, d.type::text, coalesce(nullif(btrim(d.custom_type_name), ''), d.type)::text,
           d.expiry_date, w.id::text, w.name::text, 'worker'::text
    FROM public.worker_documents d JOIN public.workers w ON w.id = d.worker_id
    WHERE w.company_id = $1 AND d.expiry_date IS NOT NULL$q$);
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

-- --- driver app switch ------------------------------------------------------------------------

-- Turns the company's driver app on or off; only the owner or an admin of the caller's company
-- may (42501 otherwise). Returns the stored value.
CREATE OR REPLACE FUNCTION public.set_driver_app_enabled(p_enabled boolean)
RETURNS boolean
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  stored boolean;
BEGIN
  IF company IS NULL OR coalesce(app.current_member_role(), '') NOT IN ('owner', 'admin') THEN
    RAISE EXCEPTION 'Only the company owner or an admin can change the driver app' USING ERRCODE = '42501';
  END IF;
  IF p_enabled IS NULL THEN
    RAISE EXCEPTION 'A value is required' USING ERRCODE = '22023';
  END IF;
  UPDATE public.companies c SET driver_app_enabled = p_enabled WHERE c.id = company
    RETURNING c.driver_app_enabled INTO stored;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_driver_app_enabled(boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_driver_app_enabled(boolean) TO authenticated, service_role;

-- --- people hub -------------------------------------------------------------------------------

-- The company's workers (as drivers) or customers with the most work orders, most first; rows with
-- none are left out. Another company is refused, as the home dashboard's procedures do. p_kind is
-- one of two fixed values, each naming its own table and keys.
CREATE OR REPLACE FUNCTION app.people_top_by_work_orders(p_company_id uuid, p_limit integer, p_kind text)
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  result jsonb;
  source text;
  link text;
  id_key text;
  name_key text;
  count_key text;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  IF p_kind = 'workers' THEN
    source := 'public.workers'; link := 'driver_id'; id_key := 'worker_id'; name_key := 'worker_name'; count_key := 'assigned_count';
  ELSIF p_kind = 'customers' THEN
    source := 'public.customers'; link := 'customer_id'; id_key := 'customer_id'; name_key := 'customer_name'; count_key := 'work_order_count';
  ELSE
    RAISE EXCEPTION 'Unknown list' USING ERRCODE = '22023';
  END IF;
  IF to_regclass('public.trips') IS NULL THEN
    RETURN '[]'::jsonb;
  END IF;
  EXECUTE format($q$
    SELECT coalesce(jsonb_agg(jsonb_build_object(%L, x.id, %L, x.name, %L, x.n) ORDER BY x.n DESC, x.name, x.id), '[]'::jsonb)
    FROM (SELECT e.id::text AS id, e.name, count(*)::integer AS n
          FROM public.trips t JOIN %s e ON e.id = t.%I
          WHERE t.company_id = $1 AND e.company_id = $1
          GROUP BY e.id, e.name
          ORDER BY n DESC, e.name, e.id
          LIMIT greatest(coalesce($2, 5), 0)) AS x$q$, id_key, name_key, count_key, source, link)
  INTO result USING p_company_id, p_limit;
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION app.people_top_by_work_orders(uuid, integer, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.people_top_by_work_orders(uuid, integer, text) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.dashboard_people_top_workers_by_work_orders(p_company_id uuid, p_limit integer DEFAULT 5)
RETURNS jsonb
LANGUAGE sql STABLE
AS $$ SELECT app.people_top_by_work_orders(p_company_id, p_limit, 'workers') $$;
REVOKE ALL ON FUNCTION public.dashboard_people_top_workers_by_work_orders(uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.dashboard_people_top_workers_by_work_orders(uuid, integer) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.dashboard_people_top_customers_by_work_orders(p_company_id uuid, p_limit integer DEFAULT 5)
RETURNS jsonb
LANGUAGE sql STABLE
AS $$ SELECT app.people_top_by_work_orders(p_company_id, p_limit, 'customers') $$;
REVOKE ALL ON FUNCTION public.dashboard_people_top_customers_by_work_orders(uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.dashboard_people_top_customers_by_work_orders(uuid, integer) TO authenticated, service_role;
