-- The work-order table's pages, filtered, counted, sorted and cut on the server.
--
-- Only plain columns are filtered and sorted here: names, prices and plates are envelopes, so a
-- free-text search and the sorts by price stay with the client (which reads every row of the
-- search part through this procedure, in keyset chunks, and searches the decrypted rows).
--
-- Runs as the caller (no SECURITY DEFINER): the company's row-level security on trips decides
-- what is seen, and another company's id only finds nothing.
--
-- Ties of the sort value are broken by id in the same direction, so that one index per sort
-- serves both directions and a chunk can start after the (sort key, id) of the last row read.

-- The wall-clock time of the first (or the last) stop of a type that has a time, as stored (''
-- when there is none): the texts the table sorts and filters its date columns by, the first
-- loading and the last unloading.
CREATE OR REPLACE FUNCTION app.trip_stop_at(stops jsonb, stop_type text, latest boolean) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT coalesce((
    SELECT coalesce(nullif(s ->> 'dateTime', ''), nullif(s ->> 'date_time', ''))
    FROM jsonb_array_elements(CASE WHEN jsonb_typeof(stops) = 'array' THEN stops ELSE '[]'::jsonb END)
         WITH ORDINALITY AS e(s, n)
    WHERE jsonb_typeof(s) = 'object' AND s ->> 'type' = stop_type
      AND coalesce(nullif(s ->> 'dateTime', ''), nullif(s ->> 'date_time', '')) IS NOT NULL
    ORDER BY CASE WHEN latest THEN -n ELSE n END LIMIT 1), '')
$$;

-- The default sort (first loading, newest first) and the other stop date are read in index order
-- (created time has its index already); the other sorts sort the company's rows.
CREATE INDEX IF NOT EXISTS trips_company_first_loading_idx
    ON public.trips (company_id, app.trip_stop_at(activities, 'loading', false) COLLATE "C" DESC, id DESC);
CREATE INDEX IF NOT EXISTS trips_company_last_unloading_idx
    ON public.trips (company_id, app.trip_stop_at(activities, 'unloading', true) COLLATE "C" DESC, id DESC);

CREATE OR REPLACE FUNCTION public.get_work_order_list_page_v3(
    p_company_id uuid,
    p_status_filter text DEFAULT 'all',
    p_driver_id uuid DEFAULT NULL,
    p_show_only_completed boolean DEFAULT false,
    p_created_from date DEFAULT NULL,
    p_created_to date DEFAULT NULL,
    p_truck_plate_keys text[] DEFAULT '{}',
    p_truck_plate_query text DEFAULT NULL,
    p_loading_from date DEFAULT NULL,
    p_loading_to date DEFAULT NULL,
    p_delivery_from date DEFAULT NULL,
    p_delivery_to date DEFAULT NULL,
    p_sort_column text DEFAULT 'created_at',
    p_sort_ascending boolean DEFAULT false,
    p_offset integer DEFAULT 0,
    p_limit integer DEFAULT 50,
    p_invoice_filter text DEFAULT 'all',
    -- A chunk after the last row read: its sort_key and id. p_offset is not used then.
    p_after_sort_key text DEFAULT NULL,
    p_after_id uuid DEFAULT NULL,
    -- false: total_count is not computed (null), for chunks whose caller knows it already.
    p_with_total boolean DEFAULT true,
    -- false: activities is null (the list needs only what is worked out of the stops here).
    p_with_stops boolean DEFAULT true)
RETURNS TABLE (
    id uuid, trip_number text, status text, customer_name text, supplier_name text, contractor_name text,
    is_forwarder boolean, pricing_configuration jsonb, client_price text, supplier_price text, forwarder_profit text,
    truck_plate_number text, trailer_plate_number text, driver_id uuid, driver_name text, activities jsonb,
    first_loading_at text, last_unloading_at text, activity_count integer, completed_activity_count integer,
    route_label text, total_distance double precision, total_duration bigint, pdf_url text,
    additional_comments text, tags text[], activity_search_text text, created_at timestamptz,
    updated_at timestamptz, sort_key text, total_count bigint)
LANGUAGE plpgsql STABLE
SET search_path = ''
-- Its statements are many and short: compiling them would cost more than it saves.
SET jit = off
AS $$
DECLARE
  sort_expr text;
  sort_type text;
  filters text := 't.company_id = $1';
  direction text := CASE WHEN p_sort_ascending THEN 'ASC' ELSE 'DESC' END;
  invoiced_sql text;
  not_cancelled text := ' WHERE i.company_id = $1 AND i.payment_type::text = ''debit'''
    || ' AND lower(btrim(coalesce(i.status::text, ''''))) NOT IN (''cancelled'', ''canceled'')';
  stop_expr text;
  day_from date;
  day_to date;
  from_param integer;
  to_param integer;
  total bigint;
  first_row bigint;
  row_count bigint;
  from_far_end boolean := false;
  page_sql text;
BEGIN
  -- Only these names reach the statement text; every value is a bound parameter.
  CASE p_sort_column
    WHEN 'created_at' THEN sort_expr := 't.created_at'; sort_type := 'timestamptz';
    WHEN 'updated_at' THEN sort_expr := 't.updated_at'; sort_type := 'timestamptz';
    WHEN 'loading_date' THEN sort_expr := 'app.trip_stop_at(t.activities, ''loading'', false) COLLATE "C"'; sort_type := 'text';
    WHEN 'delivery_date' THEN sort_expr := 'app.trip_stop_at(t.activities, ''unloading'', true) COLLATE "C"'; sort_type := 'text';
    WHEN 'total_distance' THEN sort_expr := 'coalesce(t.total_distance, 0)'; sort_type := 'double precision';
    WHEN 'total_duration' THEN sort_expr := 'coalesce(t.total_duration, 0)'; sort_type := 'bigint';
    WHEN 'trip_number' THEN sort_expr := 't.trip_number COLLATE "C"'; sort_type := 'text';
    WHEN 'status' THEN sort_expr := 'lower(t.status) COLLATE "C"'; sort_type := 'text';
    WHEN 'truck_plate' THEN sort_expr := 'lower(coalesce(t.truck_plate_dashboard_key, '''')) COLLATE "C"'; sort_type := 'text';
    ELSE
      RAISE EXCEPTION 'The work-order list cannot be sorted by %', coalesce(p_sort_column, 'null')
        USING ERRCODE = '22023';
  END CASE;
  IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
  END IF;
  IF coalesce(p_offset, 0) < 0 OR coalesce(p_limit, 0) < 0 THEN
    RAISE EXCEPTION 'Offset and limit of the work-order list must not be negative' USING ERRCODE = '22023';
  END IF;

  IF coalesce(p_status_filter, 'all') <> 'all' THEN
    filters := filters || ' AND t.status = $2';
  END IF;
  IF p_driver_id IS NOT NULL THEN
    filters := filters || ' AND t.driver_id = $3';
  END IF;
  IF p_show_only_completed THEN
    filters := filters || ' AND t.status = ''completed''';
  END IF;
  -- Created days are UTC days, both ends included, as the client sends them.
  IF p_created_from IS NOT NULL THEN
    filters := filters || ' AND t.created_at >= ($4::timestamp AT TIME ZONE ''UTC'')';
  END IF;
  IF p_created_to IS NOT NULL THEN
    filters := filters || ' AND t.created_at < (($5 + 1)::timestamp AT TIME ZONE ''UTC'')';
  END IF;
  IF cardinality(p_truck_plate_keys) > 0 THEN
    filters := filters || ' AND t.truck_plate_dashboard_key = ANY ($6)';
  END IF;
  IF nullif(btrim(p_truck_plate_query), '') IS NOT NULL THEN
    filters := filters || ' AND strpos(coalesce(t.truck_plate_dashboard_key, ''''), upper(btrim($7))) > 0';
  END IF;
  -- A date range needs the stop: a work order without one is outside every range. A stop's text
  -- starts with its day, so a range of days is a range of the indexed texts.
  FOR stop_expr, day_from, day_to, from_param, to_param IN
      SELECT * FROM (VALUES ('app.trip_stop_at(t.activities, ''loading'', false)', p_loading_from, p_loading_to, 8, 9),
                            ('app.trip_stop_at(t.activities, ''unloading'', true)', p_delivery_from, p_delivery_to, 10, 11)) AS ranges
  LOOP
    IF day_from IS NOT NULL OR day_to IS NOT NULL THEN
      filters := filters || format(' AND %s COLLATE "C" <> ''''', stop_expr);
      IF day_from IS NOT NULL THEN
        filters := filters || format(' AND %s COLLATE "C" >= to_char($%s, ''YYYY-MM-DD'')', stop_expr, from_param);
      END IF;
      IF day_to IS NOT NULL THEN
        filters := filters || format(' AND %s COLLATE "C" < to_char($%s + 1, ''YYYY-MM-DD'')', stop_expr, to_param);
      END IF;
    END IF;
  END LOOP;
  -- Invoiced: named by a debit invoice of the company that is not cancelled. Until the company
  -- has an invoices table nothing is invoiced.
  IF coalesce(p_invoice_filter, 'all') <> 'all' THEN
    IF to_regclass('public.invoices') IS NULL THEN
      IF p_invoice_filter = 'invoiced' THEN
        filters := filters || ' AND false';
      END IF;
    ELSE
      invoiced_sql := 'SELECT btrim(x) FROM public.invoices i, unnest(i.trip_ids::text[]) AS x' || not_cancelled;
      IF to_regclass('public.invoice_line_items') IS NOT NULL THEN
        invoiced_sql := invoiced_sql || ' UNION SELECT btrim(li.trip_id::text) FROM public.invoice_line_items li'
          || ' JOIN public.invoices i ON i.id = li.invoice_id' || not_cancelled;
      END IF;
      filters := filters || ' AND t.id::text ' || CASE WHEN p_invoice_filter = 'invoiced' THEN 'IN' ELSE 'NOT IN' END
        || ' (SELECT v FROM (' || invoiced_sql || ') AS invoiced(v) WHERE v IS NOT NULL)';
    END IF;
  END IF;

  IF p_with_total THEN
    EXECUTE 'SELECT count(*) FROM public.trips t WHERE ' || filters INTO total
      USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
            p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to;
  END IF;

  IF p_after_id IS NOT NULL THEN
    -- The next chunk after a row: an index range however deep it lies.
    filters := filters || format(' AND (%s, t.id) %s ($12::%s, $13)', sort_expr,
                                 CASE WHEN p_sort_ascending THEN '>' ELSE '<' END, sort_type);
    first_row := 0;
    row_count := CASE WHEN coalesce(p_limit, 0) > 0 THEN p_limit ELSE NULL END;
  ELSIF total IS NULL THEN
    first_row := coalesce(p_offset, 0);
    row_count := CASE WHEN coalesce(p_limit, 0) > 0 THEN p_limit ELSE NULL END;
  ELSE
    first_row := least(coalesce(p_offset, 0), total);
    row_count := CASE WHEN coalesce(p_limit, 0) > 0 THEN least(p_limit, total - first_row) ELSE total - first_row END;
    IF row_count <= 0 THEN
      RETURN;
    END IF;
    -- A page in the back half is read from the far end: the rows after it are skipped rather than
    -- every row before it.
    IF first_row > total / 2 THEN
      from_far_end := true;
      first_row := total - first_row - row_count;
    END IF;
  END IF;

  page_sql := format(
    'SELECT t.id, %1$s AS sort_value FROM public.trips t WHERE %2$s ORDER BY %1$s %3$s, t.id %3$s OFFSET $14 LIMIT $15',
    sort_expr, filters,
    CASE WHEN p_sort_ascending <> from_far_end THEN 'ASC' ELSE 'DESC' END);

  -- The page's own rows only: their stops are read once, for the counts, the dates of the date
  -- columns, the route and the search text.
  RETURN QUERY EXECUTE format(
    'SELECT t.id, t.trip_number, t.status, t.customer_name, t.supplier_name, t.contractor_name, t.is_forwarder,'
    '       t.pricing_configuration, t.client_price, t.supplier_price, t.forwarder_profit, t.truck_plate_number,'
    '       t.trailer_plate_number, t.driver_id, t.driver_name, CASE WHEN $17 THEN t.activities END,'
    '       stops.first_loading, stops.last_unloading, stops.stop_count, stops.completed_count,'
    '       stops.addresses[1] || '' → '' || stops.addresses[cardinality(stops.addresses)], t.total_distance,'
    '       t.total_duration, t.pdf_url, t.additional_comments, t.tags, stops.search_text, t.created_at, t.updated_at,'
    '       page.sort_value::text, $16'
    '  FROM (%s) AS page'
    '  JOIN public.trips t ON t.id = page.id'
    '  LEFT JOIN LATERAL ('
    '    SELECT count(*)::integer AS stop_count,'
    '           (count(*) FILTER (WHERE CASE WHEN s ? ''isCompleted'' THEN s -> ''isCompleted'' = ''true''::jsonb'
    '                                   ELSE s -> ''is_completed'' = ''true''::jsonb END))::integer AS completed_count,'
    '           (array_agg(at ORDER BY n) FILTER (WHERE s ->> ''type'' = ''loading'' AND at IS NOT NULL))[1] AS first_loading,'
    '           (array_agg(at ORDER BY n DESC) FILTER (WHERE s ->> ''type'' = ''unloading'' AND at IS NOT NULL))[1]'
    '             AS last_unloading,'
    '           array_agg(CASE WHEN jsonb_typeof(s) = ''object'' THEN coalesce(s ->> ''address'', ''-'') ELSE ''-'' END'
    '                     ORDER BY n) AS addresses,'
    '           string_agg(CASE WHEN jsonb_typeof(s) = ''object'' THEN concat_ws('' '', coalesce(s ->> ''address'', ''''),'
    '             s ->> ''type'', s ->> ''company_name'') END, '' '' ORDER BY n) AS search_text'
    '    FROM jsonb_array_elements(CASE WHEN jsonb_typeof(t.activities) = ''array'' THEN t.activities'
    '                                   ELSE ''[]''::jsonb END) WITH ORDINALITY AS e(s, n),'
    '         LATERAL (SELECT CASE WHEN jsonb_typeof(s) = ''object'''
    '                         THEN coalesce(nullif(s ->> ''dateTime'', ''''), nullif(s ->> ''date_time'', '''')) END AS at) AS stop_time'
    '  ) AS stops ON true'
    ' ORDER BY page.sort_value %2$s, t.id %2$s',
    page_sql, direction)
    USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
          p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to,
          p_after_sort_key, p_after_id, first_row, row_count, total, p_with_stops;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date,
    date, date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean) TO authenticated, service_role;
