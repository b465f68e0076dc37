-- The blind index of the work-order search over the encrypted fields. Customer, party names,
-- driver name, comments and plates are stored as envelopes with a random IV, so the database
-- cannot tell which rows hold a searched text. The client derives a token key from the company
-- key (it never leaves the client) and stores, beside each work order, the keyed tokens of every
-- three-unit piece of those texts as the search compares them; a search sends the tokens of its
-- own pieces, and a row whose tokens lack one of them is left out: it cannot match. The client
-- still decides for every row that comes (tokens are four bytes and collide now and then).
--
-- The tokens live beside the work orders, not in them, so that no read of trips carries them.
-- A work order without tokens (never filled in, or changed by a write that did not send them) is
-- searched as before: its envelopes come along.
--
-- What the tokens tell someone who reads the database without the key: which work orders share
-- pieces of those fields (and how many pieces a field has), not the pieces themselves.

CREATE TABLE IF NOT EXISTS app.trip_search_tokens (
    trip_id uuid PRIMARY KEY REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL,
    tokens integer[] NOT NULL
);
ALTER TABLE app.trip_search_tokens ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS trip_search_tokens_company ON app.trip_search_tokens;
CREATE POLICY trip_search_tokens_company ON app.trip_search_tokens FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
REVOKE ALL ON app.trip_search_tokens FROM PUBLIC, anon;
GRANT SELECT ON app.trip_search_tokens TO authenticated;
-- The service role seeds and repairs rows as written.
GRANT SELECT, INSERT, UPDATE, DELETE ON app.trip_search_tokens TO service_role;

-- A write that changes what the tokens are made of makes them unknown: they are dropped, and the
-- writer stores new ones when it knows them (set_work_order_search_tokens).
CREATE OR REPLACE FUNCTION app.forget_trip_search_tokens() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  DELETE FROM app.trip_search_tokens k WHERE k.trip_id = OLD.id;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.forget_trip_search_tokens() FROM PUBLIC;

DROP TRIGGER IF EXISTS trips_search_tokens_forgotten ON public.trips;
CREATE TRIGGER trips_search_tokens_forgotten AFTER UPDATE ON public.trips
    FOR EACH ROW
    WHEN (OLD.company_id IS DISTINCT FROM NEW.company_id
          OR OLD.customer_name IS DISTINCT FROM NEW.customer_name
          OR OLD.supplier_name IS DISTINCT FROM NEW.supplier_name
          OR OLD.contractor_name IS DISTINCT FROM NEW.contractor_name
          OR OLD.is_forwarder IS DISTINCT FROM NEW.is_forwarder
          OR OLD.pricing_configuration IS DISTINCT FROM NEW.pricing_configuration
          OR OLD.driver_name IS DISTINCT FROM NEW.driver_name
          OR OLD.additional_comments IS DISTINCT FROM NEW.additional_comments
          OR OLD.truck_plate_number IS DISTINCT FROM NEW.truck_plate_number
          OR OLD.trailer_plate_number IS DISTINCT FROM NEW.trailer_plate_number)
    EXECUTE FUNCTION app.forget_trip_search_tokens();
-- Bulk loads under session_replication_role = replica write work orders too.
ALTER TABLE public.trips ENABLE ALWAYS TRIGGER trips_search_tokens_forgotten;

-- Stores the tokens of the caller's work orders, each only while the row still holds the values
-- (envelopes as stored) they were computed from: a row changed meanwhile keeps none. Rows are
-- [{"id", "tokens", and the columns as read: customer_name, supplier_name, contractor_name,
-- is_forwarder, pricing_configuration, driver_name, additional_comments, truck_plate_number,
-- trailer_plate_number}]. Answers how many were stored. The table is written only here and by
-- the trigger, so the company is checked here.
CREATE OR REPLACE FUNCTION public.set_work_order_search_tokens(p_company_id uuid, p_rows json)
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
  INSERT INTO app.trip_search_tokens AS kept (trip_id, company_id, tokens)
  SELECT t.id, t.company_id, r.tokens
  FROM json_to_recordset(p_rows) AS r(id uuid, tokens integer[], customer_name text, supplier_name text,
           contractor_name text, is_forwarder boolean, pricing_configuration jsonb, driver_name text,
           additional_comments text, truck_plate_number text, trailer_plate_number text)
  JOIN public.trips t ON t.id = r.id AND t.company_id = p_company_id
  WHERE r.tokens IS NOT NULL
    AND t.customer_name IS NOT DISTINCT FROM r.customer_name
    AND t.supplier_name IS NOT DISTINCT FROM r.supplier_name
    AND t.contractor_name IS NOT DISTINCT FROM r.contractor_name
    AND t.is_forwarder IS NOT DISTINCT FROM coalesce(r.is_forwarder, false)
    AND t.pricing_configuration IS NOT DISTINCT FROM r.pricing_configuration
    AND t.driver_name IS NOT DISTINCT FROM r.driver_name
    AND t.additional_comments IS NOT DISTINCT FROM r.additional_comments
    AND t.truck_plate_number IS NOT DISTINCT FROM r.truck_plate_number
    AND t.trailer_plate_number IS NOT DISTINCT FROM r.trailer_plate_number
  -- The row is locked and its newest version compared: a change committed after this statement
  -- began, whose trigger found no tokens to drop, cannot be paired with the tokens of the old
  -- values; a change still to come waits, and its trigger drops these.
  FOR SHARE OF t
  ON CONFLICT (trip_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_work_order_search_tokens(uuid, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_work_order_search_tokens(uuid, json) TO authenticated, service_role;

-- The company's work orders without tokens, in id order after `p_after_id`, from `p_id_from`
-- (included) to `p_id_to` (excluded), any of them open, with the columns the tokens are made of (envelopes as stored). Runs as the
-- caller.
CREATE OR REPLACE FUNCTION public.get_work_order_search_token_sources(p_company_id uuid, p_after_id uuid DEFAULT NULL,
    p_id_from uuid DEFAULT NULL, p_id_to uuid DEFAULT NULL, p_limit integer DEFAULT 250)
RETURNS SETOF json
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT json_build_object('id', t.id, 'customer_name', t.customer_name, 'supplier_name', t.supplier_name,
           'contractor_name', t.contractor_name, 'is_forwarder', t.is_forwarder,
           'pricing_configuration', t.pricing_configuration, 'driver_name', t.driver_name,
           'additional_comments', t.additional_comments, 'truck_plate_number', t.truck_plate_number,
           'trailer_plate_number', t.trailer_plate_number)
  FROM public.trips t
  WHERE t.company_id = p_company_id AND (p_after_id IS NULL OR t.id > p_after_id) AND (p_id_from IS NULL OR t.id >= p_id_from)
    AND (p_id_to IS NULL OR t.id < p_id_to)
    AND NOT EXISTS (SELECT 1 FROM app.trip_search_tokens k WHERE k.trip_id = t.id)
  ORDER BY t.id
  LIMIT greatest(1, least(coalesce(p_limit, 250), 1000))
$$;
REVOKE ALL ON FUNCTION public.get_work_order_search_token_sources(uuid, uuid, uuid, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_search_token_sources(uuid, uuid, uuid, uuid, integer) TO authenticated, service_role;

-- The search's candidates as get_work_order_search_candidates gives them (which stays for clients
-- that send no tokens), less the rows whose tokens show they cannot match.
CREATE OR REPLACE FUNCTION public.get_work_order_search_candidates_v2(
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
    -- The stops' summaries and the tokens of the same range of ids, joined whole: a range is a
    -- small part of the company's rows, and a lookup per row costs more.
    '  LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id %3$s'
    '  LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true'
    '  LEFT JOIN app.trip_search_tokens k ON k.trip_id = t.id %4$s,'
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
    ' WHERE %2$s'
    -- A row whose tokens lack a piece of the query cannot hold it in an encrypted field.
    '   AND (matched.plain OR k.tokens IS NULL OR $7 IS NULL OR $8 IS NULL OR k.tokens @> $7 OR k.tokens @> $8)',
    order_values, filters,
    concat(CASE WHEN p_id_from IS NOT NULL THEN ' AND s.trip_id >= $5' END, CASE WHEN p_id_to IS NOT NULL THEN ' AND s.trip_id < $6' END),
    concat(CASE WHEN p_id_from IS NOT NULL THEN ' AND k.trip_id >= $5' END, CASE WHEN p_id_to IS NOT NULL THEN ' AND k.trip_id < $6' END))
    USING p_company_id, coalesce(p_lowered_query, ''), p_created_from, p_created_to, p_id_from, p_id_to,
          p_text_tokens, p_plate_tokens;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_search_candidates_v2(uuid, text, boolean, date, date, text, text, uuid, uuid, integer[], integer[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_search_candidates_v2(uuid, text, boolean, date, date, text, text, uuid, uuid, integer[], integer[])
    TO authenticated, service_role;
