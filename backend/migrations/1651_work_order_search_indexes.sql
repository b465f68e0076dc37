-- The work-order search through indexes instead of through every row of the company. The search
-- of get_work_order_search_candidates_v2 looks at each row that passes the filters: it matches the
-- plain fields, reads the stop summary and the search tokens, about 20 µs a row, two seconds of
-- work over 100,000 work orders for any text. Two indexes name the rows that can match instead:
--
-- * the rows' search tokens in a GIN index: a row that lacks one of the query's tokens cannot hold
--   the text in an encrypted field;
-- * the plain fields of each row, lowered and kept in one text beside the work order, in a trigram
--   index: a row whose kept text does not hold the text cannot match a plain field.
--
-- Only the rows either index lets through (and the rows either has nothing for) are read, and
-- the plain fields of those are matched by the same rule as before, field by field: the kept text
-- only narrows, it decides nothing.

CREATE SCHEMA IF NOT EXISTS extensions;
REVOKE ALL ON SCHEMA extensions FROM PUBLIC;
CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA extensions;

CREATE INDEX IF NOT EXISTS trip_search_tokens_tokens_idx ON app.trip_search_tokens USING gin (tokens);

-- The plain fields a search looks through, as get_work_order_search_candidates_v2 matches them
-- (number, driver id, each tag with a null tag as "null", the route with blanks as "-", the stops'
-- text else the route, the status with none as "active"), each lowered, one to a line. Whatever
-- one of them holds, the whole holds.
CREATE OR REPLACE FUNCTION app.trip_search_text(p_trip_number text, p_driver_id uuid, p_tags text[], p_status text,
    p_activities jsonb)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT concat_ws(E'\n', lower(coalesce(p_trip_number, '')), lower(coalesce(p_driver_id::text, '')),
           (SELECT string_agg(lower(coalesce(tag, 'null')), E'\n') FROM unnest(p_tags) AS tag),
           lower(r.route), lower(coalesce(s.search_text, r.route)), lower(coalesce(p_status, 'active')))
  FROM app.trip_stop_summary(p_activities) AS s,
       LATERAL (SELECT CASE WHEN btrim(coalesce(s.route_label, ''), E' \t\n\r\f\v') = '' THEN '-'
                       ELSE s.route_label END AS route) AS r
$$;

CREATE TABLE IF NOT EXISTS app.trip_search_texts (
    trip_id uuid PRIMARY KEY REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL,
    lowered text NOT NULL
);
ALTER TABLE app.trip_search_texts ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON app.trip_search_texts FROM PUBLIC, anon, authenticated;
-- The service role seeds and repairs rows as written.
GRANT SELECT, INSERT, UPDATE, DELETE ON app.trip_search_texts TO service_role;

-- Whole statements at a time, as the stop summaries are kept: a bulk write is one pass over its
-- rows. An update that changes none of the fields leaves the kept text as it was.
CREATE OR REPLACE FUNCTION app.keep_trip_search_texts() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO app.trip_search_texts AS kept (trip_id, company_id, lowered)
    SELECT w.id, w.company_id, app.trip_search_text(w.trip_number, w.driver_id, w.tags, w.status, w.activities)
    FROM written w
    ON CONFLICT (trip_id) DO UPDATE SET company_id = excluded.company_id, lowered = excluded.lowered;
  ELSE
    INSERT INTO app.trip_search_texts AS kept (trip_id, company_id, lowered)
    SELECT w.id, w.company_id, app.trip_search_text(w.trip_number, w.driver_id, w.tags, w.status, w.activities)
    FROM written w
    LEFT JOIN replaced r ON r.id = w.id
    WHERE r.id IS NULL OR r.company_id IS DISTINCT FROM w.company_id OR r.trip_number IS DISTINCT FROM w.trip_number
       OR r.driver_id IS DISTINCT FROM w.driver_id OR r.tags IS DISTINCT FROM w.tags OR r.status IS DISTINCT FROM w.status
       OR r.activities IS DISTINCT FROM w.activities
    ON CONFLICT (trip_id) DO UPDATE SET company_id = excluded.company_id, lowered = excluded.lowered;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.keep_trip_search_texts() FROM PUBLIC;

DROP TRIGGER IF EXISTS trips_search_texts_inserted ON public.trips;
CREATE TRIGGER trips_search_texts_inserted AFTER INSERT ON public.trips
    REFERENCING NEW TABLE AS written
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_trip_search_texts();
DROP TRIGGER IF EXISTS trips_search_texts_updated ON public.trips;
CREATE TRIGGER trips_search_texts_updated AFTER UPDATE ON public.trips
    REFERENCING OLD TABLE AS replaced NEW TABLE AS written
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_trip_search_texts();
-- Bulk loads under session_replication_role = replica write work orders too.
ALTER TABLE public.trips ENABLE ALWAYS TRIGGER trips_search_texts_inserted;
ALTER TABLE public.trips ENABLE ALWAYS TRIGGER trips_search_texts_updated;

INSERT INTO app.trip_search_texts (trip_id, company_id, lowered)
SELECT t.id, t.company_id, app.trip_search_text(t.trip_number, t.driver_id, t.tags, t.status, t.activities)
FROM public.trips t
ON CONFLICT (trip_id) DO NOTHING;

CREATE INDEX IF NOT EXISTS trip_search_texts_trigrams_idx ON app.trip_search_texts USING gin (lowered extensions.gin_trgm_ops);

-- The company's work orders in a range of ids (either end open) that a search of `p_lowered_query`
-- must look at, with what each may match: `by_text` when its tokens hold the query's text tokens,
-- `by_plate` when they hold its plate tokens (both when it has no tokens); `plain` when its kept
-- text holds the text, or it has none. Rows no index lets through cannot match and are not named.
--
-- Under row-level security no index answers a condition whose function is not leakproof (the
-- array and pattern operators are not), so this runs as its owner, for the caller's own company
-- only, and names nothing but ids of it; the search that reads the rows runs as the caller.
CREATE OR REPLACE FUNCTION app.work_order_search_index_candidates(p_company_id uuid, p_lowered_query text,
    p_text_tokens integer[], p_plate_tokens integer[], p_id_from uuid DEFAULT NULL, p_id_to uuid DEFAULT NULL)
RETURNS TABLE (trip_id uuid, by_text boolean, by_plate boolean, plain boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
ROWS 200
AS $$
DECLARE
  range_of text;
BEGIN
  -- Another company's work orders are none of the caller's, as row-level security has it.
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RETURN;
  END IF;
  IF p_text_tokens IS NULL OR p_plate_tokens IS NULL THEN
    RAISE EXCEPTION 'The search narrows nothing without the tokens of both forms' USING ERRCODE = '22023';
  END IF;
  -- Only these texts reach the statement; every value is a bound parameter.
  range_of := concat(CASE WHEN p_id_from IS NOT NULL THEN ' AND %1$s >= $5' END,
                     CASE WHEN p_id_to IS NOT NULL THEN ' AND %1$s < $6' END);
  RETURN QUERY EXECUTE
    'WITH encrypted AS ('
    '  SELECT k.trip_id, k.tokens @> $3 AS by_text, k.tokens @> $4 AS by_plate FROM app.trip_search_tokens k'
    '  WHERE k.company_id = $1 AND (k.tokens @> $3 OR k.tokens @> $4)' || format(range_of, 'k.trip_id') ||
    '  UNION ALL'
    '  SELECT t.id, true, true FROM public.trips t WHERE t.company_id = $1' || format(range_of, 't.id') ||
    '    AND NOT EXISTS (SELECT 1 FROM app.trip_search_tokens k WHERE k.trip_id = t.id' || format(range_of, 'k.trip_id') || ')'
    '), plain AS ('
    '  SELECT x.trip_id FROM app.trip_search_texts x'
    '  WHERE x.company_id = $1 AND x.lowered LIKE $2' || format(range_of, 'x.trip_id') ||
    '  UNION ALL'
    '  SELECT t.id FROM public.trips t WHERE t.company_id = $1' || format(range_of, 't.id') ||
    '    AND NOT EXISTS (SELECT 1 FROM app.trip_search_texts x WHERE x.trip_id = t.id' || format(range_of, 'x.trip_id') || ')'
    ')'
    ' SELECT coalesce(e.trip_id, p.trip_id), coalesce(e.by_text, false), coalesce(e.by_plate, false), p.trip_id IS NOT NULL'
    ' FROM encrypted e FULL JOIN plain p ON p.trip_id = e.trip_id'
    USING p_company_id,
          -- The text anywhere in the kept text, its own % _ and \ taken as they are.
          '%' || replace(replace(replace(coalesce(p_lowered_query, ''), '\', '\\'), '%', '\%'), '_', '\_') || '%',
          p_text_tokens, p_plate_tokens, p_id_from, p_id_to;
END
$$;
REVOKE ALL ON FUNCTION app.work_order_search_index_candidates(uuid, text, integer[], integer[], uuid, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION app.work_order_search_index_candidates(uuid, text, integer[], integer[], uuid, uuid)
    TO authenticated, service_role;

-- The search's candidates as get_work_order_search_candidates_v2 answers them, the same rows with
-- the same values, found through the indexes. A row that may match only by its plates comes with
-- its plates alone, one that may match only by the other encrypted fields without its plates: the
-- fields left out cannot hold the text (the client matches plates only in their plate form, the
-- other fields only in their lowered form). A query whose forms are too short for tokens narrows
-- nothing: it is answered by get_work_order_search_candidates_v2 itself.
CREATE OR REPLACE FUNCTION public.get_work_order_search_candidates_v3(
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
  order_values text;
BEGIN
  -- Without the tokens of both forms the indexes narrow nothing; for a company other than the
  -- signed-in user's own (the service role's reads) the index helper names no rows.
  IF p_text_tokens IS NULL OR p_plate_tokens IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RETURN QUERY SELECT v FROM public.get_work_order_search_candidates_v2(p_company_id, p_lowered_query,
        p_show_only_completed, p_created_from, p_created_to, p_invoice_filter, p_order_values, p_id_from, p_id_to,
        p_text_tokens, p_plate_tokens) AS v;
    RETURN;
  END IF;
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

  -- The rows the indexes name, each by its key, with its stop summary; the plain fields matched
  -- as get_work_order_search_candidates_v2 matches them, for the rows whose kept text may hold it.
  RETURN QUERY EXECUTE format(
    'SELECT CASE WHEN matched.plain'
    '  THEN json_build_object(''id'', t.id, ''created_at'', t.created_at, ''search_match'', true %1$s)'
    '  WHEN c.by_text AND c.by_plate THEN json_build_object(''id'', t.id, ''created_at'', t.created_at %1$s,'
    '    ''customer_name'', t.customer_name, ''supplier_name'', t.supplier_name, ''contractor_name'', t.contractor_name,'
    '    ''is_forwarder'', t.is_forwarder, ''pricing_configuration'', t.pricing_configuration,'
    '    ''truck_plate_number'', t.truck_plate_number, ''trailer_plate_number'', t.trailer_plate_number,'
    '    ''driver_name'', t.driver_name, ''additional_comments'', t.additional_comments)'
    '  WHEN c.by_text THEN json_build_object(''id'', t.id, ''created_at'', t.created_at %1$s,'
    '    ''customer_name'', t.customer_name, ''supplier_name'', t.supplier_name, ''contractor_name'', t.contractor_name,'
    '    ''is_forwarder'', t.is_forwarder, ''pricing_configuration'', t.pricing_configuration,'
    '    ''driver_name'', t.driver_name, ''additional_comments'', t.additional_comments)'
    '  ELSE json_build_object(''id'', t.id, ''created_at'', t.created_at %1$s,'
    '    ''truck_plate_number'', t.truck_plate_number, ''trailer_plate_number'', t.trailer_plate_number) END'
    '  FROM app.work_order_search_index_candidates($1, $2, $7, $8, $5, $6) AS c'
    '  JOIN public.trips t ON t.id = c.trip_id'
    '  LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id'
    '  LEFT JOIN LATERAL (SELECT * FROM app.trip_stop_summary(t.activities) WHERE s.trip_id IS NULL OFFSET 0) AS f ON true,'
    '  LATERAL (SELECT coalesce(s.first_loading_at, f.first_loading_at) AS first_loading_at,'
    '                  coalesce(s.last_unloading_at, f.last_unloading_at) AS last_unloading_at,'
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
    ' WHERE %2$s AND (matched.plain OR c.by_text OR c.by_plate)',
    order_values, filters)
    USING p_company_id, coalesce(p_lowered_query, ''), p_created_from, p_created_to, p_id_from, p_id_to,
          p_text_tokens, p_plate_tokens;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_search_candidates_v3(uuid, text, boolean, date, date, text, text, uuid, uuid, integer[], integer[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_search_candidates_v3(uuid, text, boolean, date, date, text, text, uuid, uuid, integer[], integer[])
    TO authenticated, service_role;
