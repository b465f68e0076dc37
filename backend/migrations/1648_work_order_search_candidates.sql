-- The work-order table's search, evaluated beside the list where the database can: the filters of
-- the list (completed only, created days, invoiced or not) and the plain-text fields a search
-- looks through (number, driver id, tags, route, stops, status). Five searched fields are stored
-- encrypted with a random IV each time (customer, driver name, comments, truck and trailer
-- plates), so no statement can tell whether they hold the text: a row that passes the filters but
-- not the plain-text fields comes with just those envelopes (and what the party names are worked
-- out of), and the client decides. Every row comes with the values its order is decided by, so
-- the client sorts the matches exactly as it sorts rows it holds.
--
-- Both functions run as the caller, under the row-level security of the tables they read.

-- The ids of the company's work orders that an invoice names, as the list procedure counts them:
-- debit invoices that are not cancelled, through their list of work orders or their lines. None
-- until the company has invoices at all.
CREATE OR REPLACE FUNCTION app.work_order_invoiced_trip_ids(p_company_id uuid)
RETURNS SETOF text
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  live text := 'i.company_id = $1 AND i.payment_type::text = ''debit'' AND lower(btrim(coalesce(i.status::text, '''')))'
    || ' NOT IN (''cancelled'', ''canceled'')';
BEGIN
  IF to_regclass('public.invoices') IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE 'SELECT DISTINCT btrim(named) FROM public.invoices i CROSS JOIN LATERAL unnest(i.trip_ids::text[]) AS named'
    || ' WHERE named IS NOT NULL AND ' || live USING p_company_id;
  IF to_regclass('public.invoice_line_items') IS NOT NULL THEN
    RETURN QUERY EXECUTE 'SELECT DISTINCT btrim(line.trip_id::text) FROM public.invoice_line_items line'
      || ' JOIN public.invoices i ON i.id = line.invoice_id WHERE line.trip_id IS NOT NULL AND ' || live USING p_company_id;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.work_order_invoiced_trip_ids(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.work_order_invoiced_trip_ids(uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.get_work_order_search_candidates(
    p_company_id uuid,
    -- The search text as the client lower-cases it, surrounding blanks already removed.
    p_lowered_query text,
    p_show_only_completed boolean DEFAULT false,
    p_created_from date DEFAULT NULL,
    p_created_to date DEFAULT NULL,
    p_invoice_filter text DEFAULT 'all',
    -- Which values the order needs beside the creation time and id: created, updated, loading,
    -- delivery, revenue, distance, duration, number or status.
    p_order_values text DEFAULT 'created',
    -- A range of ids, from included to excluded (either end open): a reader asks for several
    -- at once, which the backend reads side by side.
    p_id_from uuid DEFAULT NULL,
    p_id_to uuid DEFAULT NULL)
RETURNS SETOF json
LANGUAGE plpgsql STABLE
SET search_path = ''
SET jit = off
AS $$
DECLARE
  filters text;
  order_values text;
BEGIN
  -- Only these texts reach the statement; every value is a bound parameter.
  CASE coalesce(p_order_values, 'created')
    WHEN 'created' THEN order_values := '';
    WHEN 'updated' THEN order_values := ', ''updated_at'', t.updated_at';
    WHEN 'loading' THEN order_values := ', ''first_loading_at'', stops.first_loading_at, ''activity_count'', NULL, ''completed_activity_count'', NULL';
    WHEN 'delivery' THEN order_values := ', ''last_unloading_at'', stops.last_unloading_at, ''activity_count'', NULL, ''completed_activity_count'', NULL';
    WHEN 'revenue' THEN order_values := ', ''is_forwarder'', t.is_forwarder, ''pricing_configuration'', t.pricing_configuration, ''supplier_price'', t.supplier_price';
    WHEN 'distance' THEN order_values := ', ''total_distance'', t.total_distance';
    WHEN 'duration' THEN order_values := ', ''total_duration'', t.total_duration';
    WHEN 'number' THEN order_values := ', ''trip_number'', t.trip_number';
    WHEN 'status' THEN order_values := ', ''status'', t.status';
    ELSE
      RAISE EXCEPTION 'The work-order search cannot be ordered by %', p_order_values USING ERRCODE = '22023';
  END CASE;
  IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
  END IF;

  -- The list procedure's filters of the search part, as it writes them, and the range of ids.
  filters := concat_ws(' AND ', 't.company_id = $1',
    CASE WHEN p_show_only_completed THEN 't.status = ''completed''' END,
    CASE WHEN p_created_from IS NOT NULL THEN 't.created_at >= ($3::timestamp AT TIME ZONE ''UTC'')' END,
    CASE WHEN p_created_to IS NOT NULL THEN 't.created_at < (($4 + 1)::timestamp AT TIME ZONE ''UTC'')' END,
    CASE WHEN coalesce(p_invoice_filter, 'all') <> 'all'
      THEN 't.id::text ' || CASE WHEN p_invoice_filter = 'invoiced' THEN 'IN' ELSE 'NOT IN' END
           || ' (SELECT v FROM app.work_order_invoiced_trip_ids($1) AS v)' END,
    CASE WHEN p_id_from IS NOT NULL THEN 't.id >= $5' END,
    CASE WHEN p_id_to IS NOT NULL THEN 't.id < $6' END);

  -- The plain-text fields as the table row holds them: a route label of blanks is "-", a work
  -- order without its stops' text searches its route, one without a status is active, a tag
  -- that is null reads "null".
  RETURN QUERY EXECUTE format(
    'SELECT CASE WHEN matched.plain'
    '  THEN json_build_object(''id'', t.id, ''created_at'', t.created_at, ''search_match'', true %1$s)'
    '  ELSE json_build_object(''id'', t.id, ''created_at'', t.created_at %1$s,'
    '    ''customer_name'', t.customer_name, ''supplier_name'', t.supplier_name, ''contractor_name'', t.contractor_name,'
    '    ''is_forwarder'', t.is_forwarder, ''pricing_configuration'', t.pricing_configuration,'
    '    ''truck_plate_number'', t.truck_plate_number, ''trailer_plate_number'', t.trailer_plate_number,'
    '    ''driver_name'', t.driver_name, ''additional_comments'', t.additional_comments) END'
    '  FROM public.trips t'
    -- Each row's own stops by its key: a range of ids is a small part of the company's rows.
    '  LEFT JOIN LATERAL (SELECT * FROM app.trip_list_stops k WHERE k.trip_id = t.id OFFSET 0) AS s ON true'
    '  LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true,'
    '  LATERAL (SELECT coalesce(s.first_loading_at, f.first_loading_at) AS first_loading_at,'
    '                  coalesce(s.last_unloading_at, f.last_unloading_at) AS last_unloading_at,'
    '                  CASE WHEN btrim(coalesce(s.route_label, f.route_label, ''''), E'' \t\n\r\f\v'') = '''' THEN ''-'''
    '                       ELSE coalesce(s.route_label, f.route_label) END AS route,'
    '                  coalesce(s.search_text, f.search_text) AS search_text) AS stops,'
    '  LATERAL (SELECT strpos(lower(coalesce(t.trip_number, '''')), $2) > 0'
    '               OR strpos(lower(coalesce(t.driver_id::text, '''')), $2) > 0'
    '               OR EXISTS (SELECT 1 FROM unnest(t.tags) AS tag WHERE strpos(lower(coalesce(tag, ''null'')), $2) > 0)'
    '               OR strpos(lower(stops.route), $2) > 0'
    '               OR strpos(lower(coalesce(stops.search_text, stops.route)), $2) > 0'
    '               OR strpos(lower(coalesce(t.status, ''active'')), $2) > 0 AS plain) AS matched'
    ' WHERE %2$s',
    order_values, filters)
    USING p_company_id, coalesce(p_lowered_query, ''), p_created_from, p_created_to, p_id_from, p_id_to;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_search_candidates(uuid, text, boolean, date, date, text, text, uuid, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_search_candidates(uuid, text, boolean, date, date, text, text, uuid, uuid)
    TO authenticated, service_role;

-- The table rows of the given work orders, as the list procedure makes them without their stops;
-- the caller puts them in its order.
CREATE OR REPLACE FUNCTION public.get_work_order_list_rows(p_company_id uuid, p_ids uuid[])
RETURNS SETOF json
LANGUAGE sql STABLE
SET search_path = ''
SET jit = off
AS $$
  SELECT row_to_json(r) FROM (
    SELECT t.id, t.trip_number, t.status, t.customer_name, t.supplier_name, t.contractor_name, t.is_forwarder,
           t.pricing_configuration, t.client_price, t.supplier_price, t.forwarder_profit, t.truck_plate_number,
           t.trailer_plate_number, t.driver_id, t.driver_name, NULL::jsonb AS activities,
           coalesce(s.first_loading_at, f.first_loading_at) AS first_loading_at,
           coalesce(s.last_unloading_at, f.last_unloading_at) AS last_unloading_at,
           coalesce(s.stop_count, f.stop_count) AS activity_count,
           coalesce(s.completed_count, f.completed_count) AS completed_activity_count,
           coalesce(s.route_label, f.route_label) AS route_label, t.total_distance, t.total_duration, t.pdf_url,
           t.additional_comments, t.tags, coalesce(s.search_text, f.search_text) AS activity_search_text,
           t.created_at, t.updated_at
    FROM public.trips t
    LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id
    LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true
    WHERE t.company_id = p_company_id AND t.id = ANY (p_ids)) AS r
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_rows(uuid, uuid[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_rows(uuid, uuid[]) TO authenticated, service_role;
