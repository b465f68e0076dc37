-- The options of the work-order table's column filters without a narrowing (the table as it
-- opens) are read from indexes: each column's distinct values stepped through one index probe a
-- value (a loose index scan), so a column costs its number of distinct values up to the cap
-- instead of a read of every work order. Narrowed options (completed only, a period, invoiced or
-- not) read the narrowed rows; those of a search's matches are read by their ids.

CREATE INDEX IF NOT EXISTS trip_cell_tokens_truck ON app.trip_cell_tokens (company_id, truck);
CREATE INDEX IF NOT EXISTS trips_company_status_idx ON public.trips (company_id, status);
CREATE INDEX IF NOT EXISTS trips_company_distance_cell_idx
    ON public.trips (company_id, app.trip_list_distance_cell(total_distance));

DROP FUNCTION IF EXISTS public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer);

-- The columns of a work order its option cells are made of (envelopes as stored), decrypted and
-- worked out by the client.
CREATE OR REPLACE FUNCTION app.trip_filter_option_source(t public.trips)
RETURNS json
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT json_build_object('id', t.id, 'customer_name', t.customer_name, 'supplier_name', t.supplier_name,
    'contractor_name', t.contractor_name, 'is_forwarder', t.is_forwarder,
    'pricing_configuration', t.pricing_configuration, 'client_price', t.client_price,
    'supplier_price', t.supplier_price, 'truck_plate_number', t.truck_plate_number,
    'trailer_plate_number', t.trailer_plate_number)
$$;
REVOKE ALL ON FUNCTION app.trip_filter_option_source(public.trips) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.trip_filter_option_source(public.trips) TO authenticated, service_role;

-- The options of the given work orders of the company (ids of others are passed over): each
-- column's distinct texts, and for the columns kept as tokens one work order a distinct token.
-- Runs as the caller.
CREATE OR REPLACE FUNCTION app.trip_filter_options_of_ids(p_company_id uuid, p_ids uuid[], p_cap integer)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE plpgsql STABLE
SET search_path = ''
SET jit = off
AS $$
DECLARE
  cap integer := greatest(1, least(coalesce(p_cap, 1000), 5000));
BEGIN
  IF EXISTS (SELECT 1 FROM unnest(p_ids) AS i(id) JOIN public.trips t ON t.id = i.id AND t.company_id = p_company_id
      WHERE NOT EXISTS (SELECT 1 FROM app.trip_cell_tokens c WHERE c.trip_id = t.id)) THEN
    RAISE EXCEPTION 'Work orders of the company have no cell tokens yet' USING ERRCODE = '55000',
      HINT = 'work-order-cell-tokens-missing';
  END IF;
  -- The rows narrowed to the values their cells are made of, each column's distinct values taken
  -- first and only those written as cells; for the columns kept as tokens one row a token
  -- (numbered here, so that a hash aggregate picks it), read whole at the end.
  RETURN QUERY
  WITH picked AS MATERIALIZED (
    SELECT row_number() OVER () AS n, t.id, t.status, t.trip_number, t.total_distance, s.completed_count,
           s.stop_count, s.route_label, c.customer, c.supplier, c.truck, c.trailer, c.price, c.carrier_price
    FROM (SELECT DISTINCT i.id FROM unnest(p_ids) AS i(id)) AS i
    JOIN public.trips t ON t.id = i.id AND t.company_id = p_company_id
    JOIN app.trip_cell_tokens c ON c.trip_id = t.id
    LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id
  ),
  plain AS (
    (SELECT 'status'::text AS col, d.cell FROM (SELECT DISTINCT coalesce(p.status, 'active') AS cell FROM picked p) AS d
      ORDER BY d.cell LIMIT cap)
    UNION ALL (SELECT 'tripNumber', d.cell FROM (SELECT DISTINCT coalesce(p.trip_number, '') AS cell FROM picked p) AS d
      ORDER BY d.cell LIMIT cap)
    UNION ALL (SELECT DISTINCT 'progress', app.trip_list_progress_cell(coalesce(d.completed_count, 0), coalesce(d.stop_count, 0))
      FROM (SELECT DISTINCT p.completed_count, p.stop_count FROM picked p) AS d ORDER BY 2 LIMIT cap)
    UNION ALL (SELECT DISTINCT 'distance', app.trip_list_distance_cell(d.total_distance)
      FROM (SELECT DISTINCT p.total_distance FROM picked p) AS d ORDER BY 2 LIMIT cap)
    UNION ALL (SELECT DISTINCT 'route', app.trip_list_route_cell(d.route_label)
      FROM (SELECT DISTINCT p.route_label FROM picked p) AS d ORDER BY 2 LIMIT cap)
  ),
  standing AS (
    (SELECT 'customer'::text AS col, min(p.n) AS n FROM picked p GROUP BY p.customer ORDER BY p.customer LIMIT cap)
    UNION ALL (SELECT 'supplier', min(p.n) FROM picked p GROUP BY p.supplier ORDER BY p.supplier LIMIT cap)
    UNION ALL (SELECT 'truck', min(p.n) FROM picked p GROUP BY p.truck ORDER BY p.truck LIMIT cap)
    UNION ALL (SELECT 'trailer', min(p.n) FROM picked p GROUP BY p.trailer ORDER BY p.trailer LIMIT cap)
    UNION ALL (SELECT 'price', min(p.n) FROM picked p GROUP BY p.price ORDER BY p.price LIMIT cap)
    UNION ALL (SELECT 'carrierPrice', min(p.n) FROM picked p GROUP BY p.carrier_price ORDER BY p.carrier_price LIMIT cap)
  ),
  standing_ids AS MATERIALIZED (SELECT k.col, p.id FROM standing k JOIN picked p ON p.n = k.n)
  SELECT c.col, c.cell, NULL::json FROM plain c
  UNION ALL
  SELECT k.col, NULL::text, app.trip_filter_option_source(t.r)
  -- Each of the few rows read by its id (a join would be planned for the whole table).
  FROM standing_ids k, LATERAL (SELECT r FROM public.trips r WHERE r.id = k.id LIMIT 1) AS t(r);
END
$$;
REVOKE ALL ON FUNCTION app.trip_filter_options_of_ids(uuid, uuid[], integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.trip_filter_options_of_ids(uuid, uuid[], integer) TO authenticated, service_role;

-- The options of the work orders a search matched (its ids, at most 5,000 a call).
CREATE OR REPLACE FUNCTION public.get_work_order_filter_options_of_ids(p_company_id uuid, p_ids uuid[],
    p_limit integer DEFAULT 1000)
RETURNS TABLE (column_id text, value text, source json)
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
BEGIN
  IF cardinality(p_ids) > 5000 THEN
    RAISE EXCEPTION 'At most 5,000 work orders at a time' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY SELECT * FROM app.trip_filter_options_of_ids(p_company_id, coalesce(p_ids, '{}'), p_limit);
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_filter_options_of_ids(uuid, uuid[], integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_filter_options_of_ids(uuid, uuid[], integer) TO authenticated, service_role;

-- The ids of work orders standing for the first `p_cap` distinct tokens of one cell-token column
-- (in token order, the null customer token last), one work order a token.
CREATE OR REPLACE FUNCTION app.trip_cell_token_standing_ids(p_company_id uuid, p_column text, p_cap integer)
RETURNS TABLE (token bigint, trip_id uuid)
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
BEGIN
  IF p_column NOT IN ('customer', 'supplier', 'truck', 'trailer', 'price', 'carrier_price') THEN
    RAISE EXCEPTION 'Unknown cell-token column %', p_column USING ERRCODE = '22023';
  END IF;
  RETURN QUERY EXECUTE format($q$
    SELECT u.token, u.trip_id FROM (
      (WITH RECURSIVE step(token, trip_id) AS (
         (SELECT c.%1$I, c.trip_id FROM app.trip_cell_tokens c
          WHERE c.company_id = $1 AND c.%1$I IS NOT NULL ORDER BY c.%1$I LIMIT 1)
         UNION ALL
         SELECT n.token, n.trip_id FROM step s, LATERAL (
           SELECT c.%1$I AS token, c.trip_id FROM app.trip_cell_tokens c
           WHERE c.company_id = $1 AND c.%1$I > s.token ORDER BY c.%1$I LIMIT 1) AS n)
       SELECT step.token, step.trip_id FROM step LIMIT $2)
      UNION ALL
      (SELECT NULL::bigint, c.trip_id FROM app.trip_cell_tokens c
       WHERE c.company_id = $1 AND c.%1$I IS NULL LIMIT 1)) AS u
    ORDER BY u.token NULLS LAST LIMIT $2$q$, p_column)
  USING p_company_id, p_cap;
END
$$;
REVOKE ALL ON FUNCTION app.trip_cell_token_standing_ids(uuid, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.trip_cell_token_standing_ids(uuid, text, integer) TO authenticated, service_role;


-- The options of all the company's work orders, from the indexes. Each step of a loose scan is
-- one probe; under the row-level policies every probe would ask for the caller's company again,
-- so the caller's membership is checked once here and the scans run as the tables' owner.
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
  -- Every work order has its tokens when the counts agree: a token row belongs to one work order
  -- of the same company (it is dropped when the company changes).
  IF (SELECT count(*) FROM public.trips t WHERE t.company_id = p_company_id)
      <> (SELECT count(*) FROM app.trip_cell_tokens c WHERE c.company_id = p_company_id) THEN
    RAISE EXCEPTION 'Work orders of the company have no cell tokens yet' USING ERRCODE = '55000',
      HINT = 'work-order-cell-tokens-missing';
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
    IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
      RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
    END IF;
    RETURN QUERY SELECT * FROM app.trip_filter_options_of_ids(p_company_id, ARRAY(
        SELECT t.id FROM public.trips t
        WHERE t.company_id = p_company_id
          AND (NOT coalesce(p_show_only_completed, false) OR t.status = 'completed')
          AND (p_created_from IS NULL OR t.created_at >= (p_created_from::timestamp AT TIME ZONE 'UTC'))
          AND (p_created_to IS NULL OR t.created_at < ((p_created_to + 1)::timestamp AT TIME ZONE 'UTC'))
          AND (coalesce(p_invoice_filter, 'all') = 'all'
               OR (t.id::text IN (SELECT v FROM app.work_order_invoiced_trip_ids(p_company_id) AS v))
                  = (p_invoice_filter = 'invoiced'))), cap);
    RETURN;
  END IF;
  RETURN QUERY SELECT * FROM app.trip_unnarrowed_filter_options(p_company_id, cap);
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer)
    TO authenticated, service_role;
