-- The work-order list answers the table's column filters on the customer, supplier, trailer,
-- price and carrier-price cells itself, and the options of its filters (the truck's too). Those cells are stored encrypted or worked out of
-- encrypted columns, so the client keeps, beside each work order, a keyed 64-bit token of the
-- exact text each of them shows (the key never leaves the client); a filter sends the tokens of
-- its texts, and the list compares tokens. What someone reading the database without the key
-- learns: which work orders show the same text in one of these cells.
--
-- The customer's cell of the company's own work orders shows the company's name, which belongs
-- to no work order: those rows keep no customer token (null), and a filter says whether that name
-- is one of its texts.

CREATE TABLE IF NOT EXISTS app.trip_cell_tokens (
    trip_id uuid PRIMARY KEY REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL,
    customer bigint,
    supplier bigint NOT NULL,
    truck bigint NOT NULL,
    trailer bigint NOT NULL,
    price bigint NOT NULL,
    carrier_price bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS trip_cell_tokens_customer ON app.trip_cell_tokens (company_id, customer);
CREATE INDEX IF NOT EXISTS trip_cell_tokens_supplier ON app.trip_cell_tokens (company_id, supplier);
CREATE INDEX IF NOT EXISTS trip_cell_tokens_trailer ON app.trip_cell_tokens (company_id, trailer);
CREATE INDEX IF NOT EXISTS trip_cell_tokens_price ON app.trip_cell_tokens (company_id, price);
CREATE INDEX IF NOT EXISTS trip_cell_tokens_carrier_price ON app.trip_cell_tokens (company_id, carrier_price);
ALTER TABLE app.trip_cell_tokens ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS trip_cell_tokens_company ON app.trip_cell_tokens;
CREATE POLICY trip_cell_tokens_company ON app.trip_cell_tokens FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
REVOKE ALL ON app.trip_cell_tokens FROM PUBLIC, anon;
GRANT SELECT ON app.trip_cell_tokens TO authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON app.trip_cell_tokens TO service_role;

-- A write that changes what a cell shows makes its tokens unknown: they are dropped, and the
-- writer stores new ones when it knows them (set_work_order_cell_tokens).
CREATE OR REPLACE FUNCTION app.forget_trip_cell_tokens() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  DELETE FROM app.trip_cell_tokens k WHERE k.trip_id = OLD.id;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.forget_trip_cell_tokens() FROM PUBLIC;

DROP TRIGGER IF EXISTS trips_cell_tokens_forgotten ON public.trips;
CREATE TRIGGER trips_cell_tokens_forgotten AFTER UPDATE ON public.trips
    FOR EACH ROW
    WHEN (OLD.company_id IS DISTINCT FROM NEW.company_id
          OR OLD.customer_name IS DISTINCT FROM NEW.customer_name
          OR OLD.supplier_name IS DISTINCT FROM NEW.supplier_name
          OR OLD.contractor_name IS DISTINCT FROM NEW.contractor_name
          OR OLD.is_forwarder IS DISTINCT FROM NEW.is_forwarder
          OR OLD.pricing_configuration IS DISTINCT FROM NEW.pricing_configuration
          OR OLD.client_price IS DISTINCT FROM NEW.client_price
          OR OLD.supplier_price IS DISTINCT FROM NEW.supplier_price
          OR OLD.truck_plate_number IS DISTINCT FROM NEW.truck_plate_number
          OR OLD.trailer_plate_number IS DISTINCT FROM NEW.trailer_plate_number)
    EXECUTE FUNCTION app.forget_trip_cell_tokens();
ALTER TABLE public.trips ENABLE ALWAYS TRIGGER trips_cell_tokens_forgotten;

-- Stores the cell tokens of the caller's work orders, each only while the row still holds the
-- values (envelopes as stored) they were computed from. Rows are [{"id", "customer" (null for
-- the company's own name), "supplier", "truck", "trailer", "price", "carrier_price", and the
-- columns as read: customer_name, supplier_name, contractor_name, is_forwarder,
-- pricing_configuration, client_price, supplier_price, truck_plate_number, trailer_plate_number}].
-- Answers how many were stored.
CREATE OR REPLACE FUNCTION public.set_work_order_cell_tokens(p_company_id uuid, p_rows json)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  stored integer;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF json_typeof(p_rows) IS DISTINCT FROM 'array' THEN
    RAISE EXCEPTION 'The tokens must come as a list of rows' USING ERRCODE = '22023';
  END IF;
  INSERT INTO app.trip_cell_tokens AS kept (trip_id, company_id, customer, supplier, truck, trailer, price, carrier_price)
  SELECT t.id, t.company_id, r.customer, r.supplier, r.truck, r.trailer, r.price, r.carrier_price
  FROM json_to_recordset(p_rows) AS r(id uuid, customer bigint, supplier bigint, truck bigint, trailer bigint,
           price bigint, carrier_price bigint, customer_name text, supplier_name text, contractor_name text,
           is_forwarder boolean, pricing_configuration jsonb, client_price text, supplier_price text,
           truck_plate_number text, trailer_plate_number text)
  JOIN public.trips t ON t.id = r.id AND t.company_id = p_company_id
  WHERE r.supplier IS NOT NULL AND r.truck IS NOT NULL AND r.trailer IS NOT NULL AND r.price IS NOT NULL AND r.carrier_price IS NOT NULL
    AND t.customer_name IS NOT DISTINCT FROM r.customer_name
    AND t.supplier_name IS NOT DISTINCT FROM r.supplier_name
    AND t.contractor_name IS NOT DISTINCT FROM r.contractor_name
    AND t.is_forwarder IS NOT DISTINCT FROM coalesce(r.is_forwarder, false)
    AND t.pricing_configuration IS NOT DISTINCT FROM r.pricing_configuration
    AND t.client_price IS NOT DISTINCT FROM r.client_price
    AND t.supplier_price IS NOT DISTINCT FROM r.supplier_price
    AND t.truck_plate_number IS NOT DISTINCT FROM r.truck_plate_number
    AND t.trailer_plate_number IS NOT DISTINCT FROM r.trailer_plate_number
  -- As the search tokens: the newest version of the row is compared under its lock.
  FOR SHARE OF t
  ON CONFLICT (trip_id) DO UPDATE SET company_id = excluded.company_id, customer = excluded.customer,
      supplier = excluded.supplier, truck = excluded.truck, trailer = excluded.trailer, price = excluded.price,
      carrier_price = excluded.carrier_price;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_work_order_cell_tokens(uuid, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_work_order_cell_tokens(uuid, json) TO authenticated, service_role;

-- The company's work orders without cell tokens, in id order after `p_after_id`, from `p_id_from`
-- (included) to `p_id_to` (excluded), with the columns the cells are made of (envelopes as
-- stored). Runs as the caller.
CREATE OR REPLACE FUNCTION public.get_work_order_cell_token_sources(p_company_id uuid, p_after_id uuid DEFAULT NULL,
    p_id_from uuid DEFAULT NULL, p_id_to uuid DEFAULT NULL, p_limit integer DEFAULT 250)
RETURNS SETOF json
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT json_build_object('id', t.id, 'customer_name', t.customer_name, 'supplier_name', t.supplier_name,
           'contractor_name', t.contractor_name, 'is_forwarder', t.is_forwarder,
           'pricing_configuration', t.pricing_configuration, 'client_price', t.client_price,
           'supplier_price', t.supplier_price, 'truck_plate_number', t.truck_plate_number,
           'trailer_plate_number', t.trailer_plate_number)
  FROM public.trips t
  WHERE t.company_id = p_company_id AND (p_after_id IS NULL OR t.id > p_after_id)
    AND (p_id_from IS NULL OR t.id >= p_id_from) AND (p_id_to IS NULL OR t.id < p_id_to)
    AND NOT EXISTS (SELECT 1 FROM app.trip_cell_tokens k WHERE k.trip_id = t.id)
  ORDER BY t.id
  LIMIT greatest(1, least(coalesce(p_limit, 250), 1000))
$$;
REVOKE ALL ON FUNCTION public.get_work_order_cell_token_sources(uuid, uuid, uuid, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_cell_token_sources(uuid, uuid, uuid, uuid, integer)
    TO authenticated, service_role;

-- The progress cell in a form the planner inlines: integer || text is a stable operator, which
-- kept the function from being inlined, so the list called it once a row (the progress filter of
-- 100,000 work orders spent most of its time there). The index gives the planner the texts'
-- statistics, so that a filter matching many rows joins them by hash.
CREATE OR REPLACE FUNCTION app.trip_list_progress_cell(p_completed integer, p_stops integer)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT p_completed::text || '/' || p_stops::text $$;
CREATE INDEX IF NOT EXISTS trip_list_stops_progress_cell
    ON app.trip_list_stops (company_id, app.trip_list_progress_cell(completed_count, stop_count));

DROP FUNCTION IF EXISTS public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[]);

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
    p_carrier_price_tokens bigint[] DEFAULT NULL)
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
  cell_expr text;
  token_column text;
  token_param integer;
  token_filtered boolean := false;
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
  IF coalesce(p_offset, 0) < 0 OR coalesce(p_limit, 0) < 0 OR coalesce(p_chunk_size, 0) < 0 THEN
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
      SELECT * FROM (VALUES ('supplier', 26), ('trailer', 27), ('price', 28), ('carrier_price', 29)) AS cells
  LOOP
    IF cardinality(CASE token_param WHEN 26 THEN p_supplier_tokens WHEN 27 THEN p_trailer_tokens
                                    WHEN 28 THEN p_price_tokens ELSE p_carrier_price_tokens END) > 0 THEN
      token_filtered := true;
      filters := filters || format(' AND t.id IN (SELECT c.trip_id FROM app.trip_cell_tokens c'
        ' WHERE c.company_id = $1 AND c.%I = ANY ($%s))', token_column, token_param);
    END IF;
  END LOOP;
  IF token_filtered AND EXISTS (SELECT 1 FROM public.trips t WHERE t.company_id = p_company_id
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

  IF p_with_total OR coalesce(p_chunk_size, 0) > 0 THEN
    EXECUTE 'SELECT count(*) FROM public.trips t WHERE ' || filters INTO total
      USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
            p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to,
            NULL::text, NULL::uuid, NULL::bigint, NULL::bigint, NULL::bigint, NULL::boolean, NULL::bigint,
            p_statuses, p_trip_numbers, p_progress, p_distances, p_routes,
            p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens, p_price_tokens,
            p_carrier_price_tokens;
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
      '          FROM public.trips t WHERE %2$s) AS b'
      ' WHERE b.n %% $18 = 0 OR b.n = $16'
      ' ORDER BY b.n',
      sort_expr, filters, direction)
      USING p_company_id, p_status_filter, p_driver_id, p_created_from, p_created_to, p_truck_plate_keys,
            p_truck_plate_query, p_loading_from, p_loading_to, p_delivery_from, p_delivery_to,
            p_after_sort_key, p_after_id, NULL::bigint, NULL::bigint, total, p_with_stops, p_chunk_size::bigint,
            p_statuses, p_trip_numbers, p_progress, p_distances, p_routes,
            p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens, p_price_tokens,
            p_carrier_price_tokens;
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
    'SELECT t.id, %1$s AS sort_value FROM public.trips t WHERE %2$s ORDER BY %1$s %3$s, t.id %3$s OFFSET $14 LIMIT $15',
    sort_expr, filters,
    CASE WHEN p_sort_ascending <> from_far_end THEN 'ASC' ELSE 'DESC' END);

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
            p_carrier_price_tokens;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_page_v3(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[]) TO authenticated, service_role;

-- The options of the table's column filters for the search part without a search text (completed
-- only, created days, invoices): each column's distinct cell texts, at most p_limit a column. The
-- plain columns answer their texts; the columns kept as tokens answer, for each distinct token,
-- the source columns of one of its work orders (envelopes as stored), whose cell the client works
-- out. Every work order of the company must have its cell tokens (as for the filters).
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
  IF coalesce(p_invoice_filter, 'all') NOT IN ('all', 'invoiced', 'uninvoiced') THEN
    RAISE EXCEPTION 'Unknown invoice filter %', p_invoice_filter USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM public.trips t WHERE t.company_id = p_company_id
      AND NOT EXISTS (SELECT 1 FROM app.trip_cell_tokens c WHERE c.trip_id = t.id)) THEN
    RAISE EXCEPTION 'Work orders of the company have no cell tokens yet' USING ERRCODE = '55000',
      HINT = 'work-order-cell-tokens-missing';
  END IF;
  -- The rows of the search part narrowed to the values their cells are made of, each column's
  -- distinct values taken first and only those written as cells; for the columns kept as tokens
  -- one row a token (numbered here, so that a hash aggregate picks it), read whole at the end.
  RETURN QUERY
  WITH picked AS MATERIALIZED (
    SELECT row_number() OVER () AS n, t.id, t.status, t.trip_number, t.total_distance, s.completed_count,
           s.stop_count, s.route_label, c.customer, c.supplier, c.truck, c.trailer, c.price, c.carrier_price
    FROM public.trips t
    JOIN app.trip_cell_tokens c ON c.trip_id = t.id
    LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id
    WHERE t.company_id = p_company_id
      AND (NOT coalesce(p_show_only_completed, false) OR t.status = 'completed')
      AND (p_created_from IS NULL OR t.created_at >= (p_created_from::timestamp AT TIME ZONE 'UTC'))
      AND (p_created_to IS NULL OR t.created_at < ((p_created_to + 1)::timestamp AT TIME ZONE 'UTC'))
      AND (coalesce(p_invoice_filter, 'all') = 'all'
           OR (t.id::text IN (SELECT v FROM app.work_order_invoiced_trip_ids(p_company_id) AS v))
              = (p_invoice_filter = 'invoiced'))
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
  SELECT k.col, NULL::text,
         json_build_object('id', t.id, 'customer_name', t.customer_name, 'supplier_name', t.supplier_name,
           'contractor_name', t.contractor_name, 'is_forwarder', t.is_forwarder,
           'pricing_configuration', t.pricing_configuration, 'client_price', t.client_price,
           'supplier_price', t.supplier_price, 'truck_plate_number', t.truck_plate_number,
           'trailer_plate_number', t.trailer_plate_number)
  -- Each of the few rows read by its id (a join would be planned for the whole table).
  FROM standing_ids k, LATERAL (SELECT * FROM public.trips r WHERE r.id = k.id LIMIT 1) AS t;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_filter_options(uuid, boolean, date, date, text, integer)
    TO authenticated, service_role;
