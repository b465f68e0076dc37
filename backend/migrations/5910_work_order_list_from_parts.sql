-- The work-order list's page procedure, composed of parts that each stand on their own: the
-- order of a sort (app.work_order_list_order: its expression, its type and what it joins), the
-- filters (app.work_order_list_filters: the WHERE text over public.trips t, every value a bound
-- parameter of the page's statements) and the page itself (count, chunk ends, keyset or offset
-- page, and the rows), which only composes them. A new sort or filter replaces its part alone;
-- only a new parameter or column makes the page procedure anew. What it answers is what it
-- answered before (5520): the same texts of the same statements.

CREATE OR REPLACE FUNCTION app.work_order_list_order(
    p_sort_column text, p_sort_ascending boolean, p_sort_tokens bigint[], p_sort_ranks bigint[],
    OUT sort_expr text, OUT sort_type text, OUT joins text)
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  joins := '';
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
    -- Active, in progress, completed, cancelled, draft; any other text reads as active.
    WHEN 'status_priority' THEN
      sort_expr := 'CASE replace(replace(lower(coalesce(t.status, '''')), ''-'', ''_''), '' '', ''_'')'
        || ' WHEN ''in_progress'' THEN 1 WHEN ''inprogress'' THEN 1 WHEN ''completed'' THEN 2'
        || ' WHEN ''cancelled'' THEN 3 WHEN ''canceled'' THEN 3 WHEN ''draft'' THEN 4 ELSE 0 END';
      sort_type := 'integer';
    -- Done stops over all stops (0 without stops) and the route's text, as kept beside the work order.
    WHEN 'progress' THEN
      joins := ' LEFT JOIN app.trip_list_stops ls ON ls.trip_id = t.id';
      sort_expr := 'coalesce(ls.completed_count::double precision / nullif(ls.stop_count, 0), 0)';
      sort_type := 'double precision';
    WHEN 'route' THEN
      joins := ' LEFT JOIN app.trip_list_stops ls ON ls.trip_id = t.id';
      sort_expr := 'lower(app.trip_list_route_cell(ls.route_label)) COLLATE "C"';
      sort_type := 'text';
    -- A cell kept as tokens, by the ranks the client worked out ($30 the tokens, $31 their ranks,
    -- $32 the rank of the company's own name).
    WHEN 'customer', 'supplier', 'trailer', 'price', 'carrier_price' THEN
      IF coalesce(cardinality(p_sort_tokens), 0) <> coalesce(cardinality(p_sort_ranks), 0) THEN
        RAISE EXCEPTION 'Each sort token needs its rank' USING ERRCODE = '22023';
      END IF;
      joins := format(' LEFT JOIN app.trip_cell_tokens ck ON ck.trip_id = t.id'
        ' LEFT JOIN unnest($30::bigint[], $31::bigint[]) AS so(token, rank) ON so.token = ck.%I', p_sort_column);
      -- Last in either direction: a work order without tokens, then a token without a rank.
      sort_expr := format('CASE WHEN ck.trip_id IS NULL THEN %1$s%2$s ELSE coalesce(so.rank, %3$s) END',
        CASE WHEN p_sort_ascending THEN '9223372036854775807' ELSE '-9223372036854775807' END,
        CASE WHEN p_sort_column = 'customer' THEN ' WHEN ck.customer IS NULL THEN coalesce($32, '
          || CASE WHEN p_sort_ascending THEN '9223372036854775806' ELSE '-9223372036854775806' END || ')' ELSE '' END,
        CASE WHEN p_sort_ascending THEN '9223372036854775806' ELSE '-9223372036854775806' END);
      sort_type := 'bigint';
    ELSE
      RAISE EXCEPTION 'The work-order list cannot be sorted by %', coalesce(p_sort_column, 'null')
        USING ERRCODE = '22023';
  END CASE;
END
$$;

-- The WHERE text of the list's filters over public.trips t. Each value stays the page statement's
-- bound parameter: $1 company, $2 status, $3 driver, $4/$5 created days, $6/$7 truck keys and text,
-- $8-$11 loading and delivery days, $19-$23 the plain column filters, $24-$29 and $33 the token
-- filters (as get_work_order_list_page_v3 binds them).
CREATE OR REPLACE FUNCTION app.work_order_list_filters(
    p_company_id uuid, p_status_filter text, p_driver_id uuid, p_show_only_completed boolean,
    p_created_from date, p_created_to date, p_truck_plate_keys text[], p_truck_plate_query text,
    p_loading_from date, p_loading_to date, p_delivery_from date, p_delivery_to date,
    p_sort_column text, p_invoice_filter text,
    p_statuses text[], p_trip_numbers text[], p_progress text[], p_distances text[], p_routes text[],
    p_customer_tokens bigint[], p_customer_company boolean, p_supplier_tokens bigint[], p_trailer_tokens bigint[],
    p_price_tokens bigint[], p_carrier_price_tokens bigint[], p_over_filled_tokens boolean, p_truck_tokens bigint[])
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  filters text := 't.company_id = $1';
  invoiced_sql text;
  not_cancelled text := ' WHERE i.company_id = $1 AND i.payment_type::text = ''debit'''
    || ' AND lower(btrim(coalesce(i.status::text, ''''))) NOT IN (''cancelled'', ''canceled'')';
  stop_expr text;
  kept_column text;
  own_sort text;
  range_sql text;
  day_from date;
  day_to date;
  from_param integer;
  to_param integer;
  cell_expr text;
  token_column text;
  token_param integer;
  token_filtered boolean := false;
BEGIN
  IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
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
  -- starts with its day, so a range of days is a range of texts. Beside a sort by the same stop it
  -- is a range of that sort's index (every text but the empty one is greater; a start day implies
  -- it), read in the order the page wants. Beside any other sort it is a semi-join with the stops
  -- kept beside the work orders (every work order has them): the page's walk in its own order then
  -- looks each row up in a hash of the kept days rather than working the row's stop out again.
  FOR stop_expr, day_from, day_to, from_param, to_param, kept_column, own_sort IN
      SELECT * FROM (VALUES ('app.trip_stop_at(t.activities, ''loading'', false)', p_loading_from, p_loading_to, 8, 9,
                             'first_loading_at', 'loading_date'),
                            ('app.trip_stop_at(t.activities, ''unloading'', true)', p_delivery_from, p_delivery_to, 10, 11,
                             'last_unloading_at', 'delivery_date')) AS ranges
  LOOP
    IF day_from IS NOT NULL OR day_to IS NOT NULL THEN
      IF p_sort_column IS DISTINCT FROM own_sort THEN
        stop_expr := format('k.%I', kept_column);
      END IF;
      range_sql := '';
      IF day_from IS NULL THEN
        range_sql := range_sql || format(' AND %s COLLATE "C" > ''''', stop_expr);
      END IF;
      IF day_from IS NOT NULL THEN
        range_sql := range_sql || format(' AND %s COLLATE "C" >= to_char($%s, ''YYYY-MM-DD'')', stop_expr, from_param);
      END IF;
      IF day_to IS NOT NULL THEN
        range_sql := range_sql || format(' AND %s COLLATE "C" < to_char($%s + 1, ''YYYY-MM-DD'')', stop_expr, to_param);
      END IF;
      IF p_sort_column IS DISTINCT FROM own_sort THEN
        filters := filters || ' AND t.id IN (SELECT k.trip_id FROM app.trip_list_stops k WHERE k.company_id = $1'
          || range_sql || ')';
      ELSE
        filters := filters || range_sql;
      END IF;
    END IF;
  END LOOP;
  IF cardinality(p_statuses) > 0 THEN
    filters := filters || ' AND t.status = ANY ($19)';
  END IF;
  IF cardinality(p_trip_numbers) > 0 THEN
    filters := filters || ' AND t.trip_number = ANY ($20)';
  END IF;
  -- Progress and route from what the stops come to as kept beside the work order by its writes
  -- (every work order has it): one semi-join with the kept summaries that show one of the texts.
  -- Working the summary out of the stops of rows without one would read every row's stops.
  FOR cell_expr, from_param IN
      SELECT * FROM (VALUES ('app.trip_list_progress_cell(s.completed_count, s.stop_count)', 21),
                            ('app.trip_list_route_cell(s.route_label)', 23)) AS cells
  LOOP
    IF cardinality(CASE from_param WHEN 21 THEN p_progress ELSE p_routes END) > 0 THEN
      filters := filters || format(' AND t.id IN (SELECT s.trip_id FROM app.trip_list_stops s'
        ' WHERE s.company_id = $1 AND %s = ANY ($%s))', cell_expr, from_param);
    END IF;
  END LOOP;
  IF cardinality(p_distances) > 0 THEN
    filters := filters || ' AND app.trip_list_distance_cell(t.total_distance) = ANY ($22)';
  END IF;
  -- The cells kept as tokens: a row is compared by its tokens, so every row of the company must
  -- have them (the client fills them in and reads the rows itself until then).
  IF cardinality(p_customer_tokens) > 0 OR coalesce(p_customer_company, false) THEN
    token_filtered := true;
    filters := filters || ' AND t.id IN (SELECT c.trip_id FROM app.trip_cell_tokens c WHERE c.company_id = $1'
      || ' AND (c.customer = ANY ($24)' || CASE WHEN p_customer_company THEN ' OR c.customer IS NULL' ELSE '' END || '))';
  END IF;
  FOR token_column, token_param IN
      SELECT * FROM (VALUES ('supplier', 26), ('trailer', 27), ('price', 28), ('carrier_price', 29), ('truck', 33)) AS cells
  LOOP
    IF cardinality(CASE token_param WHEN 26 THEN p_supplier_tokens WHEN 27 THEN p_trailer_tokens
                                    WHEN 28 THEN p_price_tokens WHEN 33 THEN p_truck_tokens
                                    ELSE p_carrier_price_tokens END) > 0 THEN
      token_filtered := true;
      filters := filters || format(' AND t.id IN (SELECT c.trip_id FROM app.trip_cell_tokens c'
        ' WHERE c.company_id = $1 AND c.%I = ANY ($%s))', token_column, token_param);
    END IF;
  END LOOP;
  IF token_filtered AND NOT coalesce(p_over_filled_tokens, false) AND EXISTS (SELECT 1 FROM public.trips t WHERE t.company_id = p_company_id
      AND NOT EXISTS (SELECT 1 FROM app.trip_cell_tokens c WHERE c.trip_id = t.id)) THEN
    RAISE EXCEPTION 'Work orders of the company have no cell tokens yet' USING ERRCODE = '55000',
      HINT = 'work-order-cell-tokens-missing';
  END IF;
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
  RETURN filters;
END
$$;

DROP FUNCTION IF EXISTS public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[], bigint[], bigint[], bigint, boolean, bigint[]);

CREATE FUNCTION public.get_work_order_list_page_v3(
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
    p_with_stops boolean DEFAULT true,
    -- Set: the answer is where the chunks of this size end (each such row's id and sort_key, and
    -- the last row) with total_count, so that a reader can ask for every chunk at once, each after
    -- the row before it. Every other column is null then.
    p_chunk_size integer DEFAULT NULL,
    -- The table's column filters on plain columns, each the cell texts a row may show (none: no
    -- filter): its status, its number, its progress ("<done>/<stops>"), its distance ("<km> km",
    -- "-" without one) and its route ("<first address> → <last address>", "-" without stops).
    p_statuses text[] DEFAULT NULL,
    p_trip_numbers text[] DEFAULT NULL,
    p_progress text[] DEFAULT NULL,
    p_distances text[] DEFAULT NULL,
    p_routes text[] DEFAULT NULL,
    -- The column filters on cells stored encrypted or worked out of encrypted columns, each the
    -- exact-value tokens of the cell texts a row may show (app.trip_cell_tokens; none: no filter).
    -- The customer's cell of the company's own work orders is the company's name, which is kept
    -- nowhere in a token: p_customer_company says whether that name is one of the texts.
    p_customer_tokens bigint[] DEFAULT NULL,
    p_customer_company boolean DEFAULT false,
    p_supplier_tokens bigint[] DEFAULT NULL,
    p_trailer_tokens bigint[] DEFAULT NULL,
    p_price_tokens bigint[] DEFAULT NULL,
    p_carrier_price_tokens bigint[] DEFAULT NULL,
    -- The order of a sort by a cell kept as tokens (customer, supplier, trailer, price,
    -- carrier_price): each distinct token of the column beside its rank (equal texts share one),
    -- as the client worked them out of one work order a token. The company's own name (a null
    -- customer token) has p_sort_null_rank; a token without a rank and a work order without
    -- tokens come last.
    p_sort_tokens bigint[] DEFAULT NULL,
    p_sort_ranks bigint[] DEFAULT NULL,
    p_sort_null_rank bigint DEFAULT NULL,
    -- true: the filters and sorts by tokens are answered over the work orders that have their
    -- tokens while the client is still filling them in (the others are left out of the filters
    -- and sorted last) rather than refused.
    p_over_filled_tokens boolean DEFAULT false,
    -- The truck's cell texts as tokens, for texts that are no plate (no plate key to compare).
    p_truck_tokens bigint[] DEFAULT NULL)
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
  joins text;
  filters text;
  direction text := CASE WHEN p_sort_ascending THEN 'ASC' ELSE 'DESC' END;
  total bigint;
  first_row bigint;
  row_count bigint;
  from_far_end boolean := false;
  page_sql text;
  -- The rows the order reads: the work orders, and what a sort needs beside them.
  from_sql text;
BEGIN
  SELECT o.sort_expr, o.sort_type, o.joins INTO sort_expr, sort_type, joins
    FROM app.work_order_list_order(p_sort_column, p_sort_ascending, p_sort_tokens, p_sort_ranks) AS o;
  from_sql := 'public.trips t' || joins;
  IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
  END IF;
  IF coalesce(p_offset, 0) < 0 OR coalesce(p_limit, 0) < 0 OR coalesce(p_chunk_size, 0) < 0 THEN
    RAISE EXCEPTION 'Offset and limit of the work-order list must not be negative' USING ERRCODE = '22023';
  END IF;
  filters := app.work_order_list_filters(p_company_id, p_status_filter, p_driver_id, p_show_only_completed,
    p_created_from, p_created_to, p_truck_plate_keys, p_truck_plate_query, p_loading_from, p_loading_to,
    p_delivery_from, p_delivery_to, p_sort_column, p_invoice_filter, p_statuses, p_trip_numbers, p_progress,
    p_distances, p_routes, p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens,
    p_price_tokens, p_carrier_price_tokens, p_over_filled_tokens, p_truck_tokens);

  IF p_with_total OR coalesce(p_chunk_size, 0) > 0 THEN
    EXECUTE 'SELECT count(*) FROM public.trips t WHERE ' || filters INTO total
      USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
            p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to,
            NULL::text, NULL::uuid, NULL::bigint, NULL::bigint, NULL::bigint, NULL::boolean, NULL::bigint,
            p_statuses, p_trip_numbers, p_progress, p_distances, p_routes,
            p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens, p_price_tokens,
            p_carrier_price_tokens, p_sort_tokens, p_sort_ranks, p_sort_null_rank, p_truck_tokens;
  END IF;

  IF coalesce(p_chunk_size, 0) > 0 THEN
    -- Numbering the rows in index order reads the index once; the rows themselves stay where
    -- they are.
    RETURN QUERY EXECUTE format(
      'SELECT b.id, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::boolean, NULL::jsonb, NULL::text,'
      '       NULL::text, NULL::text, NULL::text, NULL::text, NULL::uuid, NULL::text, NULL::jsonb, NULL::text, NULL::text,'
      '       NULL::integer, NULL::integer, NULL::text, NULL::double precision, NULL::bigint, NULL::text, NULL::text,'
      '       NULL::text[], NULL::text, NULL::timestamptz, NULL::timestamptz, b.sort_value::text, $16'
      '  FROM (SELECT t.id, %1$s AS sort_value, row_number() OVER (ORDER BY %1$s %3$s, t.id %3$s) AS n'
      '          FROM %4$s WHERE %2$s) AS b'
      ' WHERE b.n %% $18 = 0 OR b.n = $16'
      ' ORDER BY b.n',
      sort_expr, filters, direction, from_sql)
      USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
            p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to,
            p_after_sort_key, p_after_id, NULL::bigint, NULL::bigint, total, p_with_stops, p_chunk_size::bigint,
            p_statuses, p_trip_numbers, p_progress, p_distances, p_routes,
            p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens, p_price_tokens,
            p_carrier_price_tokens, p_sort_tokens, p_sort_ranks, p_sort_null_rank, p_truck_tokens;
    RETURN;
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
    'SELECT t.id, %1$s AS sort_value FROM %4$s WHERE %2$s ORDER BY %1$s %3$s, t.id %3$s OFFSET $14 LIMIT $15',
    sort_expr, filters,
    CASE WHEN p_sort_ascending <> from_far_end THEN 'ASC' ELSE 'DESC' END, from_sql);

  -- The page's own rows with what their stops come to, as stored beside them; a row without
  -- (none should be) has it worked out here. OFFSET 0 keeps that apart, so that it runs only then.
  RETURN QUERY EXECUTE format(
    'SELECT t.id, t.trip_number, t.status, t.customer_name, t.supplier_name, t.contractor_name, t.is_forwarder,'
    '       t.pricing_configuration, t.client_price, t.supplier_price, t.forwarder_profit, t.truck_plate_number,'
    '       t.trailer_plate_number, t.driver_id, t.driver_name, CASE WHEN $17 THEN t.activities END,'
    '       coalesce(s.first_loading_at, f.first_loading_at), coalesce(s.last_unloading_at, f.last_unloading_at),'
    '       coalesce(s.stop_count, f.stop_count), coalesce(s.completed_count, f.completed_count),'
    '       coalesce(s.route_label, f.route_label), t.total_distance, t.total_duration, t.pdf_url,'
    '       t.additional_comments, t.tags, coalesce(s.search_text, f.search_text), t.created_at, t.updated_at,'
    '       page.sort_value::text, $16'
    '  FROM (%s) AS page'
    '  JOIN public.trips t ON t.id = page.id'
    '  LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id'
    '  LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true'
    ' ORDER BY page.sort_value %s, t.id %s',
    page_sql, direction, direction)
    USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
          p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to,
          p_after_sort_key, p_after_id, first_row, row_count, total, p_with_stops, NULL::bigint,
          p_statuses, p_trip_numbers, p_progress, p_distances, p_routes,
            p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens, p_price_tokens,
            p_carrier_price_tokens, p_sort_tokens, p_sort_ranks, p_sort_null_rank, p_truck_tokens;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[], bigint[], bigint[], bigint, boolean, bigint[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[], bigint[], bigint[], bigint, boolean, bigint[]) TO authenticated, service_role;


