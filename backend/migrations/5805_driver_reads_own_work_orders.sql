-- A driver of the company reads only the work orders they drive, as for their GPS rows (5802);
-- the office (owner, admin, member) reads the whole company's. Writes keep the company's rule
-- and its references check. The views and invoker procedures over public.trips (the dashboard's,
-- the dispatch view, the list and cost pages) follow from this rule.

DROP POLICY IF EXISTS trips_company ON public.trips;

DROP POLICY IF EXISTS trips_read ON public.trips;
CREATE POLICY trips_read ON public.trips FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND ((SELECT app.is_office_member()) OR app.is_own_driven_trip(id)));

DROP POLICY IF EXISTS trips_insert ON public.trips;
CREATE POLICY trips_insert ON public.trips FOR INSERT TO authenticated
    WITH CHECK (company_id = (SELECT app.current_company_id())
                AND app.trip_references_company_rows(company_id, customer_id, supplier_id, supplier_contractor_id,
                                                     contractor_id, truck_id, trailer_id, driver_id));

DROP POLICY IF EXISTS trips_update ON public.trips;
CREATE POLICY trips_update ON public.trips FOR UPDATE TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id())
                AND app.trip_references_company_rows(company_id, customer_id, supplier_id, supplier_contractor_id,
                                                     contractor_id, truck_id, trailer_id, driver_id));

DROP POLICY IF EXISTS trips_delete ON public.trips;
CREATE POLICY trips_delete ON public.trips FOR DELETE TO authenticated
    USING (company_id = (SELECT app.current_company_id()));

-- The work-order table's readers that run as the tables' owner answer a driver from the work orders
-- the driver reads: the column filters' options and the sources of a sort by a token cell.
CREATE OR REPLACE FUNCTION app.trip_filter_options_of_ids(p_company_id uuid, p_ids uuid[], p_cap integer)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT * FROM app.trip_filter_options_of(p_company_id,
      CASE WHEN app.is_office_member() THEN coalesce(p_ids, '{}')
           ELSE ARRAY(SELECT t.id FROM public.trips t WHERE t.id = ANY (coalesce(p_ids, '{}'))) END,
      false, NULL, NULL, 'all', p_cap)
$$;

CREATE OR REPLACE FUNCTION public.get_work_order_list_filter_options(
    p_company_id uuid,
    p_show_only_completed boolean DEFAULT false,
    p_created_from date DEFAULT NULL,
    p_created_to date DEFAULT NULL,
    p_invoice_filter text DEFAULT 'all',
    p_limit integer DEFAULT 1000)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE plpgsql STABLE
SET search_path = ''
SET jit = off
AS $$
DECLARE
  cap integer := greatest(1, least(coalesce(p_limit, 1000), 5000));
  invoice_filter text := coalesce(p_invoice_filter, 'all');
BEGIN
  IF NOT app.is_office_member() THEN
    IF invoice_filter NOT IN ('all', 'invoiced', 'uninvoiced') THEN
      RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
    END IF;
    -- The narrowing read as the caller: the row policy keeps the driver's own work orders.
    RETURN QUERY SELECT * FROM app.trip_filter_options_of(p_company_id, ARRAY(
        SELECT t.id FROM public.trips t
        WHERE t.company_id = p_company_id
          AND (NOT coalesce(p_show_only_completed, false) OR t.status = 'completed')
          AND (p_created_from IS NULL OR t.created_at >= p_created_from::timestamp AT TIME ZONE 'UTC')
          AND (p_created_to IS NULL OR t.created_at < (p_created_to + 1)::timestamp AT TIME ZONE 'UTC')
          AND (invoice_filter = 'all'
               OR (t.id::text IN (SELECT v FROM app.work_order_invoiced_trip_ids(p_company_id) AS v))
                  = (invoice_filter = 'invoiced'))),
        false, NULL, NULL, 'all', cap);
    RETURN;
  END IF;
  IF coalesce(p_show_only_completed, false) OR p_created_from IS NOT NULL OR p_created_to IS NOT NULL
      OR invoice_filter <> 'all' THEN
    RETURN QUERY SELECT * FROM app.trip_filter_options_of(p_company_id, NULL, p_show_only_completed,
        p_created_from, p_created_to, p_invoice_filter, cap);
    RETURN;
  END IF;
  RETURN QUERY SELECT * FROM app.trip_unnarrowed_filter_options(p_company_id, cap);
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer)
    TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.get_work_order_sort_token_sources(p_company_id uuid, p_column text,
    p_limit integer DEFAULT 50000)
RETURNS TABLE (token bigint, source json)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
DECLARE
  cap integer := greatest(1, least(coalesce(p_limit, 50000), 50000));
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF p_column IS NULL OR p_column NOT IN ('customer', 'supplier', 'trailer', 'price', 'carrier_price') THEN
    RAISE EXCEPTION 'The work-order list cannot be sorted by the tokens of %', coalesce(p_column, 'null')
      USING ERRCODE = '22023';
  END IF;
  IF NOT app.is_office_member() THEN
    -- One of the driver's own work orders for each of their tokens, in token order, a null last;
    -- the column is one of the names checked above.
    RETURN QUERY EXECUTE format($q$
      SELECT DISTINCT ON (c.%1$I) c.%1$I, app.trip_filter_option_source(t)
      FROM app.trip_cell_tokens c JOIN public.trips t ON t.id = c.trip_id AND t.company_id = $1
      WHERE c.company_id = $1 AND app.is_own_driven_trip(t.id)
      ORDER BY c.%1$I NULLS LAST, t.id
      LIMIT $2$q$, p_column)
      USING p_company_id, cap;
    RETURN;
  END IF;
  RETURN QUERY
  SELECT s.token, app.trip_filter_option_source(t)
  FROM app.trip_cell_token_standing_ids(p_company_id, p_column, cap) AS s
  JOIN public.trips t ON t.id = s.trip_id AND t.company_id = p_company_id;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_sort_token_sources(uuid, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_sort_token_sources(uuid, text, integer) TO authenticated, service_role;

-- A work order's attachment rows are written as before by any member of its company (a driver
-- uploading a scan to a work order they do not drive included): the work order is looked up past
-- the read rule above, and only ever as one of the caller's company.
CREATE OR REPLACE FUNCTION app.fill_trip_attachment_company() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  NEW.company_id := coalesce((SELECT t.company_id FROM public.trips t WHERE t.id = NEW.trip_id),
                             CASE WHEN app.is_company_trip(NEW.trip_id) THEN app.current_company_id() END);
  IF TG_OP = 'INSERT' THEN
    NEW.created_at := now();
    NEW.updated_at := now();
  ELSE
    NEW.created_at := OLD.created_at;
  END IF;
  RETURN NEW;
END
$$;
DROP POLICY IF EXISTS trip_custom_attachments_company ON public.trip_custom_attachments;
CREATE POLICY trip_custom_attachments_company ON public.trip_custom_attachments FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id IS NOT NULL AND company_id = (SELECT app.current_company_id())
                AND app.is_company_trip(trip_id));
