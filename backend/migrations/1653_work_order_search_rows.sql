-- The work-order search answered with whole table rows. get_work_order_search_candidates_v3
-- answers each candidate compactly (its id, its order values, and the envelopes only where no
-- plain field matched), and a reader that wants every match as a row then reads them again by id
-- (get_work_order_list_rows): for a text that an encrypted field of a sixth of 100,000 work orders
-- holds, that second read cost more than the search itself. This answers the same candidates, each
-- as the row get_work_order_list_rows makes of it plus `search_match`, so that the reader keeps
-- the rows it matches and reads nothing more. A reader of one small page still does better with
-- the compact answer and a read of the page's rows alone.
--
-- It runs as the caller, under the row-level security of the tables it reads; the index helper it
-- shares with v3 names ids of the caller's own company only.

CREATE OR REPLACE FUNCTION public.get_work_order_search_rows(
    p_company_id uuid,
    -- The search text as the client lower-cases it, surrounding blanks already removed.
    p_lowered_query text,
    p_show_only_completed boolean DEFAULT false,
    p_created_from date DEFAULT NULL,
    p_created_to date DEFAULT NULL,
    p_invoice_filter text DEFAULT 'all',
    -- Checked as v3 checks it; a whole row holds the values of every order.
    p_order_values text DEFAULT 'created',
    -- A range of ids, from included to excluded (either end open).
    p_id_from uuid DEFAULT NULL,
    p_id_to uuid DEFAULT NULL,
    -- The tokens of the query's lowered form and of its plate form (SearchTokenKey); null where
    -- that form narrows nothing.
    p_text_tokens integer[] DEFAULT NULL,
    p_plate_tokens integer[] DEFAULT NULL)
RETURNS SETOF json
LANGUAGE plpgsql STABLE
SET search_path = ''
SET jit = off
AS $$
DECLARE
  filters text;
BEGIN
  IF coalesce(p_order_values, 'created') NOT IN ('created', 'updated', 'loading', 'delivery', 'revenue', 'distance',
                                                 'duration', 'number', 'status') THEN
    RAISE EXCEPTION 'The work-order search cannot be ordered by %', p_order_values USING ERRCODE = '22023';
  END IF;
  IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
  END IF;

  -- Where the indexes narrow nothing (a form without tokens, or a company other than the
  -- signed-in user's own), the row-by-row search names the candidates and each is read by its key.
  IF p_text_tokens IS NULL OR p_plate_tokens IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RETURN QUERY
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
             t.created_at, t.updated_at, coalesce((c.v ->> 'search_match')::boolean, false) AS search_match
      FROM public.get_work_order_search_candidates_v2(p_company_id, p_lowered_query, p_show_only_completed, p_created_from,
               p_created_to, p_invoice_filter, p_order_values, p_id_from, p_id_to, p_text_tokens, p_plate_tokens) AS c(v)
      JOIN public.trips t ON t.id = (c.v ->> 'id')::uuid AND t.company_id = p_company_id
      LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id
      LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true) AS r;
    RETURN;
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

  -- The rows the indexes name, each by its key, with its stop summary; the plain fields matched
  -- as v3 matches them, for the rows whose kept text may hold the text.
  RETURN QUERY EXECUTE format(
    'SELECT row_to_json(r) FROM ('
    '  SELECT t.id, t.trip_number, t.status, t.customer_name, t.supplier_name, t.contractor_name, t.is_forwarder,'
    '         t.pricing_configuration, t.client_price, t.supplier_price, t.forwarder_profit, t.truck_plate_number,'
    '         t.trailer_plate_number, t.driver_id, t.driver_name, NULL::jsonb AS activities,'
    '         stops.first_loading_at, stops.last_unloading_at, stops.activity_count, stops.completed_activity_count,'
    '         stops.route_label, t.total_distance, t.total_duration, t.pdf_url, t.additional_comments, t.tags,'
    '         stops.search_text AS activity_search_text, t.created_at, t.updated_at, matched.plain AS search_match'
    '  FROM app.work_order_search_index_candidates($1, $2, $7, $8, $5, $6) AS c'
    '  JOIN public.trips t ON t.id = c.trip_id'
    '  LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id'
    '  LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true,'
    '  LATERAL (SELECT coalesce(s.first_loading_at, f.first_loading_at) AS first_loading_at,'
    '                  coalesce(s.last_unloading_at, f.last_unloading_at) AS last_unloading_at,'
    '                  coalesce(s.stop_count, f.stop_count) AS activity_count,'
    '                  coalesce(s.completed_count, f.completed_count) AS completed_activity_count,'
    '                  coalesce(s.route_label, f.route_label) AS route_label,'
    '                  CASE WHEN btrim(coalesce(s.route_label, f.route_label, ''''), E'' \t\n\r\f\v'') = '''' THEN ''-'''
    '                       ELSE coalesce(s.route_label, f.route_label) END AS route,'
    '                  coalesce(s.search_text, f.search_text) AS search_text) AS stops,'
    '  LATERAL (SELECT CASE WHEN c.plain THEN'
    '                  strpos(lower(coalesce(t.trip_number, '''')), $2) > 0'
    '               OR strpos(lower(coalesce(t.driver_id::text, '''')), $2) > 0'
    '               OR EXISTS (SELECT 1 FROM unnest(t.tags) AS tag WHERE strpos(lower(coalesce(tag, ''null'')), $2) > 0)'
    '               OR strpos(lower(stops.route), $2) > 0'
    '               OR strpos(lower(coalesce(stops.search_text, stops.route)), $2) > 0'
    '               OR strpos(lower(coalesce(t.status, ''active'')), $2) > 0'
    '                  ELSE false END AS plain) AS matched'
    '  WHERE %1$s AND (matched.plain OR c.by_text OR c.by_plate)) AS r',
    filters)
    USING p_company_id, coalesce(p_lowered_query, ''), p_created_from, p_created_to, p_id_from, p_id_to,
          p_text_tokens, p_plate_tokens;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_search_rows(uuid, text, boolean, date, date, text, text, uuid, uuid, integer[], integer[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_search_rows(uuid, text, boolean, date, date, text, text, uuid, uuid, integer[], integer[])
    TO authenticated, service_role;
