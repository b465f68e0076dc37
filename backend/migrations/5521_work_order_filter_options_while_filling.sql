-- The options of the work-order table's column filters are answered while the client is still
-- filling in the cell tokens, as the list's pages are: the plain columns' texts of every work
-- order, and the texts of the cells kept as tokens of the work orders that have their tokens (the
-- table shows how far the fill-in came). Before, the options were refused until every work order
-- had its tokens, and the client read every work order instead.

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
    narrowed := $n$
      SELECT t.id, t.status, t.trip_number, t.total_distance FROM public.trips t
      WHERE t.company_id = $1
        AND (NOT $3 OR t.status = 'completed')
        AND ($4::timestamptz IS NULL OR t.created_at >= $4)
        AND ($5::timestamptz IS NULL OR t.created_at < $5)
        AND ($6 = 'all' OR (t.id::text IN (SELECT v FROM app.work_order_invoiced_trip_ids($1) AS v)) = ($6 = 'invoiced'))$n$;
  ELSE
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
           s.stop_count, s.route_label, c.trip_id IS NOT NULL AS tokened, c.customer, c.supplier, c.truck, c.trailer,
           c.price, c.carrier_price
    FROM narrowed p
    LEFT JOIN app.trip_cell_tokens c ON c.trip_id = p.id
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
    (SELECT 'customer'::text AS col, min(p.n) AS n FROM picked p WHERE p.tokened GROUP BY p.customer ORDER BY p.customer LIMIT $7)
    UNION ALL (SELECT 'supplier', min(p.n) FROM picked p WHERE p.tokened GROUP BY p.supplier ORDER BY p.supplier LIMIT $7)
    UNION ALL (SELECT 'truck', min(p.n) FROM picked p WHERE p.tokened GROUP BY p.truck ORDER BY p.truck LIMIT $7)
    UNION ALL (SELECT 'trailer', min(p.n) FROM picked p WHERE p.tokened GROUP BY p.trailer ORDER BY p.trailer LIMIT $7)
    UNION ALL (SELECT 'price', min(p.n) FROM picked p WHERE p.tokened GROUP BY p.price ORDER BY p.price LIMIT $7)
    UNION ALL (SELECT 'carrierPrice', min(p.n) FROM picked p WHERE p.tokened GROUP BY p.carrier_price ORDER BY p.carrier_price LIMIT $7)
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

CREATE OR REPLACE FUNCTION app.trip_unnarrowed_filter_options(p_company_id uuid, cap integer)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  -- Every work order has its row of stops (kept by the trips' triggers).
  RETURN QUERY
  WITH RECURSIVE status_step(cell) AS (
    (SELECT t.status FROM public.trips t WHERE t.company_id = p_company_id ORDER BY t.status LIMIT 1)
    UNION ALL
    SELECT n.cell FROM status_step s, LATERAL (SELECT t.status AS cell FROM public.trips t
      WHERE t.company_id = p_company_id AND t.status > s.cell ORDER BY t.status LIMIT 1) AS n
  ),
  progress_step(cell) AS (
    (SELECT app.trip_list_progress_cell(x.completed_count, x.stop_count) FROM app.trip_list_stops x
     WHERE x.company_id = p_company_id ORDER BY 1 LIMIT 1)
    UNION ALL
    SELECT n.cell FROM progress_step s, LATERAL (SELECT app.trip_list_progress_cell(x.completed_count, x.stop_count) AS cell
      FROM app.trip_list_stops x
      WHERE x.company_id = p_company_id AND app.trip_list_progress_cell(x.completed_count, x.stop_count) > s.cell
      ORDER BY 1 LIMIT 1) AS n
  ),
  distance_step(cell) AS (
    (SELECT app.trip_list_distance_cell(t.total_distance) FROM public.trips t
     WHERE t.company_id = p_company_id ORDER BY 1 LIMIT 1)
    UNION ALL
    SELECT n.cell FROM distance_step s, LATERAL (SELECT app.trip_list_distance_cell(t.total_distance) AS cell
      FROM public.trips t
      WHERE t.company_id = p_company_id AND app.trip_list_distance_cell(t.total_distance) > s.cell
      ORDER BY 1 LIMIT 1) AS n
  ),
  plain AS (
    (SELECT 'status'::text AS col, s.cell FROM status_step s LIMIT cap)
    UNION ALL (SELECT 'tripNumber', t.trip_number FROM public.trips t WHERE t.company_id = p_company_id
      ORDER BY t.trip_number LIMIT cap)
    UNION ALL (SELECT 'progress', s.cell FROM progress_step s LIMIT cap)
    UNION ALL (SELECT 'distance', s.cell FROM distance_step s LIMIT cap)
    UNION ALL (SELECT DISTINCT 'route', app.trip_list_route_cell(x.route_label) FROM app.trip_list_stops x
      WHERE x.company_id = p_company_id ORDER BY 2 LIMIT cap)
  ),
  standing_ids AS MATERIALIZED (
    SELECT k.col, i.trip_id AS id
    FROM (VALUES ('customer', 'customer'), ('supplier', 'supplier'), ('truck', 'truck'), ('trailer', 'trailer'),
                 ('price', 'price'), ('carrierPrice', 'carrier_price')) AS k(col, token_column),
         LATERAL app.trip_cell_token_standing_ids(p_company_id, k.token_column, cap) AS i
  )
  SELECT c.col, c.cell, NULL::json FROM plain c
  UNION ALL
  SELECT k.col, NULL::text, app.trip_filter_option_source(t.r)
  FROM standing_ids k, LATERAL (SELECT r FROM public.trips r WHERE r.id = k.id LIMIT 1) AS t(r);
END
$$;
REVOKE ALL ON FUNCTION app.trip_unnarrowed_filter_options(uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.trip_unnarrowed_filter_options(uuid, integer) TO authenticated, service_role;

