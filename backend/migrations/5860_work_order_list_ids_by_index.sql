-- "Select all" reads the ids of the matching work orders in the table's order, and nothing else.
-- Through the list procedure every id came as a whole row (the row itself joined back, its stops'
-- summary beside it) and the order's stop time was worked out of each row's stops again: more
-- than the rows' ids over plain SQL. Unfiltered and sorted by a stop time, the list's order is
-- the order of the stop times kept beside the work orders, which an index of those times gives
-- whole without visiting a row (an index-only scan); any other query is the list procedure's,
-- of which only the id, the sort key and the count are answered.

-- The kept time as the list sorts by it ('' without one), and the time itself beside it so that
-- the index alone answers the order and the key.
CREATE INDEX IF NOT EXISTS trip_list_stops_company_first_loading_idx ON app.trip_list_stops
    (company_id, (coalesce(first_loading_at, '') COLLATE "C") DESC, trip_id DESC) INCLUDE (first_loading_at);
CREATE INDEX IF NOT EXISTS trip_list_stops_company_last_unloading_idx ON app.trip_list_stops
    (company_id, (coalesce(last_unloading_at, '') COLLATE "C") DESC, trip_id DESC) INCLUDE (last_unloading_at);

-- The parameters are those of get_work_order_list_page_v3, with what they mean there; the answer
-- is its id, sort_key and total_count for the same arguments (p_with_stops changes nothing).
CREATE OR REPLACE FUNCTION public.get_work_order_list_ids(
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
    p_after_sort_key text DEFAULT NULL,
    p_after_id uuid DEFAULT NULL,
    p_with_total boolean DEFAULT true,
    p_with_stops boolean DEFAULT true,
    p_chunk_size integer DEFAULT NULL,
    p_statuses text[] DEFAULT NULL,
    p_trip_numbers text[] DEFAULT NULL,
    p_progress text[] DEFAULT NULL,
    p_distances text[] DEFAULT NULL,
    p_routes text[] DEFAULT NULL,
    p_customer_tokens bigint[] DEFAULT NULL,
    p_customer_company boolean DEFAULT false,
    p_supplier_tokens bigint[] DEFAULT NULL,
    p_trailer_tokens bigint[] DEFAULT NULL,
    p_price_tokens bigint[] DEFAULT NULL,
    p_carrier_price_tokens bigint[] DEFAULT NULL,
    p_sort_tokens bigint[] DEFAULT NULL,
    p_sort_ranks bigint[] DEFAULT NULL,
    p_sort_null_rank bigint DEFAULT NULL,
    p_over_filled_tokens boolean DEFAULT false,
    p_truck_tokens bigint[] DEFAULT NULL)
RETURNS TABLE (id uuid, sort_key text, total_count bigint)
LANGUAGE plpgsql STABLE
SET search_path = ''
SET jit = off
AS $$
DECLARE
  kept_column text;
  sort_expr text;
  direction text := CASE WHEN p_sort_ascending THEN 'ASC' ELSE 'DESC' END;
  filters text := 'k.company_id = $1';
  total bigint;
BEGIN
  kept_column := CASE p_sort_column WHEN 'loading_date' THEN 'first_loading_at'
                                    WHEN 'delivery_date' THEN 'last_unloading_at' END;
  -- Every work order has its stops kept beside it (their writes keep them), so without a filter
  -- the kept times are the list's rows.
  IF kept_column IS NULL
     OR coalesce(p_status_filter, 'all') <> 'all' OR p_driver_id IS NOT NULL OR coalesce(p_show_only_completed, false)
     OR p_created_from IS NOT NULL OR p_created_to IS NOT NULL
     OR coalesce(cardinality(p_truck_plate_keys), 0) > 0 OR nullif(btrim(p_truck_plate_query), '') IS NOT NULL
     OR p_loading_from IS NOT NULL OR p_loading_to IS NOT NULL OR p_delivery_from IS NOT NULL OR p_delivery_to IS NOT NULL
     OR coalesce(p_invoice_filter, 'all') <> 'all'
     OR coalesce(cardinality(p_statuses), 0) > 0 OR coalesce(cardinality(p_trip_numbers), 0) > 0
     OR coalesce(cardinality(p_progress), 0) > 0 OR coalesce(cardinality(p_distances), 0) > 0
     OR coalesce(cardinality(p_routes), 0) > 0 OR coalesce(cardinality(p_customer_tokens), 0) > 0
     OR coalesce(p_customer_company, false) OR coalesce(cardinality(p_supplier_tokens), 0) > 0
     OR coalesce(cardinality(p_trailer_tokens), 0) > 0 OR coalesce(cardinality(p_price_tokens), 0) > 0
     OR coalesce(cardinality(p_carrier_price_tokens), 0) > 0 OR coalesce(cardinality(p_truck_tokens), 0) > 0 THEN
    RETURN QUERY
      SELECT r.id, r.sort_key, r.total_count
        FROM public.get_work_order_list_page_v3(p_company_id, p_status_filter, p_driver_id, p_show_only_completed,
          p_created_from, p_created_to, p_truck_plate_keys, p_truck_plate_query, p_loading_from, p_loading_to,
          p_delivery_from, p_delivery_to, p_sort_column, p_sort_ascending, p_offset, p_limit, p_invoice_filter,
          p_after_sort_key, p_after_id, p_with_total, false, p_chunk_size, p_statuses, p_trip_numbers, p_progress,
          p_distances, p_routes, p_customer_tokens, p_customer_company, p_supplier_tokens, p_trailer_tokens,
          p_price_tokens, p_carrier_price_tokens, p_sort_tokens, p_sort_ranks, p_sort_null_rank, p_over_filled_tokens,
          p_truck_tokens) AS r;
    RETURN;
  END IF;
  IF coalesce(p_offset, 0) < 0 OR coalesce(p_limit, 0) < 0 OR coalesce(p_chunk_size, 0) < 0 THEN
    RAISE EXCEPTION 'Offset and limit of the work-order list must not be negative' USING ERRCODE = '22023';
  END IF;
  sort_expr := format('coalesce(k.%I, '''') COLLATE "C"', kept_column);

  IF p_with_total OR coalesce(p_chunk_size, 0) > 0 THEN
    EXECUTE 'SELECT count(*) FROM app.trip_list_stops k WHERE ' || filters INTO total USING p_company_id;
  END IF;

  IF coalesce(p_chunk_size, 0) > 0 THEN
    RETURN QUERY EXECUTE format(
      'SELECT b.trip_id, b.sort_value::text, $2'
      '  FROM (SELECT k.trip_id, %1$s AS sort_value, row_number() OVER (ORDER BY %1$s %3$s, k.trip_id %3$s) AS n'
      '          FROM app.trip_list_stops k WHERE %2$s) AS b'
      ' WHERE b.n %% $3 = 0 OR b.n = $2'
      ' ORDER BY b.n',
      sort_expr, filters, direction)
      USING p_company_id, total, p_chunk_size::bigint;
    RETURN;
  END IF;

  IF p_after_id IS NOT NULL THEN
    filters := filters || format(' AND (%s, k.trip_id) %s ($2::text, $3)', sort_expr,
                                 CASE WHEN p_sort_ascending THEN '>' ELSE '<' END);
  END IF;
  RETURN QUERY EXECUTE format(
    'SELECT k.trip_id, (%1$s)::text, $6 FROM app.trip_list_stops k WHERE %2$s'
    ' ORDER BY %1$s %3$s, k.trip_id %3$s OFFSET $4 LIMIT $5',
    sort_expr, filters, direction)
    USING p_company_id, p_after_sort_key, p_after_id,
          CASE WHEN p_after_id IS NULL THEN coalesce(p_offset, 0) ELSE 0 END,
          CASE WHEN coalesce(p_limit, 0) > 0 THEN p_limit::bigint END, total;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_list_ids(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[], bigint[], bigint[], bigint, boolean, bigint[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_list_ids(uuid, text, uuid, boolean, date, date, text[], text, date, date,
    date, date, text, boolean, integer, integer, text, text, uuid, boolean, boolean, integer, text[], text[], text[], text[],
    text[], bigint[], boolean, bigint[], bigint[], bigint[], bigint[], bigint[], bigint[], bigint, boolean, bigint[]) TO authenticated, service_role;
