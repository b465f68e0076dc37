-- The options of the work-order table's column filters when the table is narrowed (completed
-- only, a period of creation, invoiced or not) are read in one pass over the narrowed work orders:
-- their own columns from one covering index (by status, or the company's entries with the
-- creation time and invoice checked in the index, never the wide rows), joined by key to their
-- cell tokens and stops, each column's distinct values aggregated once. Before, the narrowed ids
-- were gathered into an array, then each row was read again and checked under the row-level
-- policies of three tables. The options of given ids (a search's matches) are aggregated the same
-- way. As for the whole table's options, the caller's membership is checked once and the rows are
-- read as the tables' owner.

-- Serves the status lookups of the earlier index as well.
CREATE INDEX IF NOT EXISTS trips_company_status_cover_idx
    ON public.trips (company_id, status) INCLUDE (created_at, id, trip_number, total_distance);
DROP INDEX IF EXISTS public.trips_company_status_idx;

-- The options of the company's work orders given by their ids, or (ids null) of those the
-- narrowing keeps: each column's distinct texts, and for the columns kept as tokens one work order
-- a distinct token.
CREATE OR REPLACE FUNCTION app.trip_filter_options_of(p_company_id uuid, p_ids uuid[], p_show_only_completed boolean,
    p_created_from date, p_created_to date, p_invoice_filter text, p_cap integer)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
-- The hashes of the company's tokens and stops fit in memory at 100,000 work orders.
SET work_mem = '32MB'
AS $$
DECLARE
  cap integer := greatest(1, least(coalesce(p_cap, 1000), 5000));
  invoice_filter text := coalesce(p_invoice_filter, 'all');
  from_at timestamptz := CASE WHEN p_created_from IS NULL THEN NULL ELSE p_created_from::timestamp AT TIME ZONE 'UTC' END;
  to_at timestamptz := CASE WHEN p_created_to IS NULL THEN NULL ELSE (p_created_to + 1)::timestamp AT TIME ZONE 'UTC' END;
  narrowed text;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF invoice_filter NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
  END IF;
  IF p_ids IS NULL THEN
    -- As the whole table's options: every work order has its tokens when the counts agree.
    IF (SELECT count(*) FROM public.trips t WHERE t.company_id = p_company_id)
        <> (SELECT count(*) FROM app.trip_cell_tokens c WHERE c.company_id = p_company_id) THEN
      RAISE EXCEPTION 'Work orders of the company have no cell tokens yet' USING ERRCODE = '55000',
        HINT = 'work-order-cell-tokens-missing';
    END IF;
    narrowed := $n$
      SELECT t.id, t.status, t.trip_number, t.total_distance FROM public.trips t
      WHERE t.company_id = $1
        AND (NOT $3 OR t.status = 'completed')
        AND ($4::timestamptz IS NULL OR t.created_at >= $4)
        AND ($5::timestamptz IS NULL OR t.created_at < $5)
        AND ($6 = 'all' OR (t.id::text IN (SELECT v FROM app.work_order_invoiced_trip_ids($1) AS v)) = ($6 = 'invoiced'))$n$;
  ELSE
    IF EXISTS (SELECT 1 FROM unnest(p_ids) AS i(id) JOIN public.trips t ON t.id = i.id AND t.company_id = p_company_id
        WHERE NOT EXISTS (SELECT 1 FROM app.trip_cell_tokens c WHERE c.trip_id = t.id)) THEN
      RAISE EXCEPTION 'Work orders of the company have no cell tokens yet' USING ERRCODE = '55000',
        HINT = 'work-order-cell-tokens-missing';
    END IF;
    narrowed := $n$
      SELECT t.id, t.status, t.trip_number, t.total_distance
      FROM (SELECT DISTINCT i.id FROM unnest($2) AS i(id)) AS i
      JOIN public.trips t ON t.id = i.id AND t.company_id = $1$n$;
  END IF;
  -- The narrowed work orders joined to the values their cells are made of, each column's distinct
  -- values taken first and only those written as cells; for the columns kept as tokens one row a
  -- token (numbered here, so that a hash aggregate picks it), read whole at the end.
  RETURN QUERY EXECUTE format($q$
  WITH narrowed AS MATERIALIZED (%s),
  picked AS MATERIALIZED (
    SELECT row_number() OVER () AS n, p.id, p.status, p.trip_number, p.total_distance, s.completed_count,
           s.stop_count, s.route_label, c.customer, c.supplier, c.truck, c.trailer, c.price, c.carrier_price
    FROM narrowed p
    JOIN app.trip_cell_tokens c ON c.trip_id = p.id
    LEFT JOIN app.trip_list_stops s ON s.trip_id = p.id
  ),
  plain AS (
    (SELECT 'status'::text AS col, d.cell FROM (SELECT DISTINCT coalesce(p.status, 'active') AS cell FROM picked p) AS d
      ORDER BY d.cell LIMIT $7)
    UNION ALL (SELECT 'tripNumber', d.cell FROM (SELECT DISTINCT coalesce(p.trip_number, '') AS cell FROM picked p) AS d
      ORDER BY d.cell LIMIT $7)
    UNION ALL (SELECT DISTINCT 'progress', app.trip_list_progress_cell(coalesce(d.completed_count, 0), coalesce(d.stop_count, 0))
      FROM (SELECT DISTINCT p.completed_count, p.stop_count FROM picked p) AS d ORDER BY 2 LIMIT $7)
    UNION ALL (SELECT DISTINCT 'distance', app.trip_list_distance_cell(d.total_distance)
      FROM (SELECT DISTINCT p.total_distance FROM picked p) AS d ORDER BY 2 LIMIT $7)
    UNION ALL (SELECT DISTINCT 'route', app.trip_list_route_cell(d.route_label)
      FROM (SELECT DISTINCT p.route_label FROM picked p) AS d ORDER BY 2 LIMIT $7)
  ),
  standing AS (
    (SELECT 'customer'::text AS col, min(p.n) AS n FROM picked p GROUP BY p.customer ORDER BY p.customer LIMIT $7)
    UNION ALL (SELECT 'supplier', min(p.n) FROM picked p GROUP BY p.supplier ORDER BY p.supplier LIMIT $7)
    UNION ALL (SELECT 'truck', min(p.n) FROM picked p GROUP BY p.truck ORDER BY p.truck LIMIT $7)
    UNION ALL (SELECT 'trailer', min(p.n) FROM picked p GROUP BY p.trailer ORDER BY p.trailer LIMIT $7)
    UNION ALL (SELECT 'price', min(p.n) FROM picked p GROUP BY p.price ORDER BY p.price LIMIT $7)
    UNION ALL (SELECT 'carrierPrice', min(p.n) FROM picked p GROUP BY p.carrier_price ORDER BY p.carrier_price LIMIT $7)
  ),
  standing_ids AS MATERIALIZED (SELECT k.col, p.id FROM standing k JOIN picked p ON p.n = k.n)
  SELECT c.col, c.cell, NULL::json FROM plain c
  UNION ALL
  SELECT k.col, NULL::text, app.trip_filter_option_source(t.r)
  -- Each of the few rows read by its id (a join would be planned for the whole table).
  FROM standing_ids k, LATERAL (SELECT r FROM public.trips r WHERE r.id = k.id LIMIT 1) AS t(r)$q$, narrowed)
  USING p_company_id, p_ids, coalesce(p_show_only_completed, false), from_at, to_at, invoice_filter, cap;
END
$$;
REVOKE ALL ON FUNCTION app.trip_filter_options_of(uuid, uuid[], boolean, date, date, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.trip_filter_options_of(uuid, uuid[], boolean, date, date, text, integer)
    TO authenticated, service_role;

-- The options of the given work orders of the company (ids of others are passed over).
CREATE OR REPLACE FUNCTION app.trip_filter_options_of_ids(p_company_id uuid, p_ids uuid[], p_cap integer)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT * FROM app.trip_filter_options_of(p_company_id, coalesce(p_ids, '{}'), false, NULL, NULL, 'all', p_cap)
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
BEGIN
  IF coalesce(p_show_only_completed, false) OR p_created_from IS NOT NULL OR p_created_to IS NOT NULL
      OR coalesce(p_invoice_filter, 'all') <> 'all' THEN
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
