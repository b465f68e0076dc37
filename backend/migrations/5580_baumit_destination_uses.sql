-- The Baumit tariffs screen lists the places of the customer's work orders that the tariff cannot
-- price. It read every one of the customer's work orders, decrypted, for two addresses of each.
-- The backend now gives each distinct pair of first loading and last unloading address once,
-- with the numbers of the work orders that have it and their earliest loading times. What a work
-- order's stops come to is kept beside it as it is written (working it out of the stops and the
-- editor's rows takes some 40 µs a work order: 4 s for a customer's 100,000).

-- A text value of a stop or row, or the empty text for anything else.
CREATE OR REPLACE FUNCTION app.stop_text(p_stop jsonb, p_key text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT CASE WHEN jsonb_typeof(p_stop -> p_key) = 'string' THEN p_stop ->> p_key ELSE '' END
$$;
GRANT EXECUTE ON FUNCTION app.stop_text(jsonb, text) TO authenticated, service_role;

-- The first loading stop's address and time and the last unloading stop's address, the stops
-- taken in the order the user gave them: the editor's rows first, each matched to a stored stop
-- by stop id, else by kind and address (a row no stop matches keeps its own address and time),
-- then the stored stops no row took; without rows, the stored stops. Null for what is missing.
CREATE OR REPLACE FUNCTION app.work_order_route_ends(p_stops jsonb, p_rows jsonb,
    OUT loading_address text, OUT loading_at text, OUT unloading_address text)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
DECLARE
  stops jsonb := CASE WHEN jsonb_typeof(p_stops) = 'array' THEN p_stops ELSE '[]'::jsonb END;
  stop_count integer;
  used boolean[];
  ordered jsonb[] := '{}';
  form_row jsonb;
  kind text;
  place text;
  row_stop_id text;
  found integer;
  i integer;
  each_stop jsonb;
BEGIN
  stop_count := jsonb_array_length(stops);
  used := array_fill(false, ARRAY[greatest(stop_count, 1)]);
  IF jsonb_typeof(p_rows) = 'array' THEN
    FOR form_row IN SELECT e FROM jsonb_array_elements(p_rows) AS e LOOP
      CONTINUE WHEN jsonb_typeof(form_row) <> 'object';
      kind := app.stop_text(form_row, 'type');
      CONTINUE WHEN kind NOT IN ('loading', 'unloading', 'midpoint', 'custom');
      place := app.stop_text(form_row, 'address');
      row_stop_id := CASE WHEN jsonb_typeof(form_row -> 'stop_id') = 'string' THEN form_row ->> 'stop_id' END;
      found := NULL;
      FOR i IN 0 .. stop_count - 1 LOOP
        CONTINUE WHEN used[i + 1];
        each_stop := stops -> i;
        IF (row_stop_id IS NOT NULL AND jsonb_typeof(each_stop -> 'stop_id') = 'string'
                AND each_stop ->> 'stop_id' = row_stop_id)
           OR (row_stop_id IS NULL AND app.stop_text(each_stop, 'type') = kind
                AND app.stop_text(each_stop, 'address') = place) THEN
          found := i;
          EXIT;
        END IF;
      END LOOP;
      IF found IS NOT NULL THEN
        used[found + 1] := true;
        each_stop := stops -> found;
        ordered := ordered || jsonb_build_object('type', app.stop_text(each_stop, 'type'),
            'address', app.stop_text(each_stop, 'address'), 'at', nullif(app.stop_text(each_stop, 'dateTime'), ''));
      ELSE
        ordered := ordered || jsonb_build_object('type', kind, 'address', place,
            'at', nullif(app.stop_text(form_row, 'date_time'), ''));
      END IF;
    END LOOP;
  END IF;
  FOR i IN 0 .. stop_count - 1 LOOP
    CONTINUE WHEN used[i + 1];
    each_stop := stops -> i;
    ordered := ordered || jsonb_build_object('type', app.stop_text(each_stop, 'type'),
        'address', app.stop_text(each_stop, 'address'), 'at', nullif(app.stop_text(each_stop, 'dateTime'), ''));
  END LOOP;
  FOREACH each_stop IN ARRAY ordered LOOP
    IF each_stop ->> 'type' = 'loading' AND loading_address IS NULL THEN
      loading_address := each_stop ->> 'address';
      loading_at := each_stop ->> 'at';
    ELSIF each_stop ->> 'type' = 'unloading' THEN
      unloading_address := each_stop ->> 'address';
    END IF;
  END LOOP;
END
$$;
GRANT EXECUTE ON FUNCTION app.work_order_route_ends(jsonb, jsonb) TO authenticated, service_role;

-- A stop's time as an instant when it names its zone (a day alone counts as UTC midnight, as the
-- application reads it); null for a wall-clock time or a text that is no time.
CREATE OR REPLACE FUNCTION app.zoned_stop_instant(p_at text) RETURNS timestamptz
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
BEGIN
  IF p_at ~ '^\s*\d{4}-\d{2}-\d{2}\s*$' THEN
    RETURN (btrim(p_at) || 'T00:00:00Z')::timestamptz;
  END IF;
  IF p_at ~ '^\s*\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}([.,]\d{1,9})?)?\s*(Z|z|[+-]\d{2}(:?\d{2})?)\s*$' THEN
    RETURN replace(p_at, ',', '.')::timestamptz;
  END IF;
  RETURN NULL;
EXCEPTION WHEN others THEN
  RETURN NULL;
END
$$;
GRANT EXECUTE ON FUNCTION app.zoned_stop_instant(text) TO authenticated, service_role;

-- Whether a stop's time is a wall-clock time (a day and a time without zone).
CREATE OR REPLACE FUNCTION app.is_wall_clock_stop_time(p_at text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT coalesce(p_at ~ '^\s*\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}([.,]\d{1,9})?)?\s*$', false)
$$;
GRANT EXECUTE ON FUNCTION app.is_wall_clock_stop_time(text) TO authenticated, service_role;

-- A work order's route ends as its stops and the editor's rows give them, kept as it is written.
CREATE TABLE IF NOT EXISTS app.trip_route_ends (
    trip_id uuid PRIMARY KEY REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL,
    customer_id uuid,
    supplier_id uuid,
    trip_number text NOT NULL,
    loading_address text,
    loading_at text,
    zoned_loading_at timestamptz,
    wall_clock_loading boolean NOT NULL,
    unloading_address text
);
CREATE INDEX IF NOT EXISTS trip_route_ends_customer_idx ON app.trip_route_ends (company_id, customer_id)
    WHERE customer_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS trip_route_ends_supplier_idx ON app.trip_route_ends (company_id, supplier_id)
    WHERE supplier_id IS NOT NULL;
ALTER TABLE app.trip_route_ends ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS trip_route_ends_company ON app.trip_route_ends;
CREATE POLICY trip_route_ends_company ON app.trip_route_ends FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
REVOKE ALL ON app.trip_route_ends FROM PUBLIC, anon;
GRANT SELECT ON app.trip_route_ends TO authenticated, service_role;

-- Keeps the route ends of the given work orders as they now stand.
CREATE OR REPLACE FUNCTION app.keep_trip_route_ends_of(p_ids uuid[]) RETURNS void
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  INSERT INTO app.trip_route_ends AS kept
  SELECT t.id, t.company_id, t.customer_id, t.supplier_id, t.trip_number, e.loading_address, e.loading_at,
         app.zoned_stop_instant(e.loading_at), app.is_wall_clock_stop_time(e.loading_at), e.unloading_address
  FROM public.trips t
  CROSS JOIN LATERAL app.work_order_route_ends(t.activities, t.activity_form_rows) e
  WHERE t.id = ANY (p_ids)
  ON CONFLICT (trip_id) DO UPDATE SET company_id = excluded.company_id, customer_id = excluded.customer_id,
    supplier_id = excluded.supplier_id, trip_number = excluded.trip_number,
    loading_address = excluded.loading_address, loading_at = excluded.loading_at,
    zoned_loading_at = excluded.zoned_loading_at, wall_clock_loading = excluded.wall_clock_loading,
    unloading_address = excluded.unloading_address
$$;
REVOKE ALL ON FUNCTION app.keep_trip_route_ends_of(uuid[]) FROM PUBLIC;

-- Whole statements at a time.
CREATE OR REPLACE FUNCTION app.keep_inserted_trip_route_ends() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.keep_trip_route_ends_of(ARRAY(SELECT w.id FROM written w));
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.keep_inserted_trip_route_ends() FROM PUBLIC;

-- An update that leaves the stops, the rows, the parties, the number and the company as they
-- were changes nothing here.
CREATE OR REPLACE FUNCTION app.keep_updated_trip_route_ends() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.keep_trip_route_ends_of(ARRAY(
    SELECT w.id FROM written w
    WHERE NOT EXISTS (
      SELECT 1 FROM replaced r
      WHERE r.id = w.id AND r.activities IS NOT DISTINCT FROM w.activities
        AND r.activity_form_rows IS NOT DISTINCT FROM w.activity_form_rows
        AND r.company_id IS NOT DISTINCT FROM w.company_id AND r.customer_id IS NOT DISTINCT FROM w.customer_id
        AND r.supplier_id IS NOT DISTINCT FROM w.supplier_id AND r.trip_number IS NOT DISTINCT FROM w.trip_number)));
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.keep_updated_trip_route_ends() FROM PUBLIC;

DROP TRIGGER IF EXISTS trips_route_ends_inserted ON public.trips;
CREATE TRIGGER trips_route_ends_inserted AFTER INSERT ON public.trips
    REFERENCING NEW TABLE AS written
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_inserted_trip_route_ends();
DROP TRIGGER IF EXISTS trips_route_ends_updated ON public.trips;
CREATE TRIGGER trips_route_ends_updated AFTER UPDATE ON public.trips
    REFERENCING OLD TABLE AS replaced NEW TABLE AS written
    FOR EACH STATEMENT EXECUTE FUNCTION app.keep_updated_trip_route_ends();
-- Bulk loads under session_replication_role = replica write work orders too.
ALTER TABLE public.trips ENABLE ALWAYS TRIGGER trips_route_ends_inserted;
ALTER TABLE public.trips ENABLE ALWAYS TRIGGER trips_route_ends_updated;

SELECT app.keep_trip_route_ends_of(ARRAY(SELECT t.id FROM public.trips t));

-- Each distinct pair of first loading and last unloading address of the company's work orders of
-- the customer (as ordering party or as supplier) whose both addresses are known, in the order of
-- the first work order (by id) that has it; with the distinct numbers of those work orders (in
-- code order), the earliest zoned loading time and the earliest wall-clock loading time among
-- them. The caller reads only its own company's work orders.
CREATE OR REPLACE FUNCTION public.get_customer_destination_uses(p_company_id uuid, p_customer_id uuid)
RETURNS TABLE (loading_address text, unloading_address text, work_order_numbers text[],
               first_zoned_loading_at text, first_wall_clock_loading_at text, first_work_order_id text)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  RETURN QUERY
    SELECT r.loading_address, r.unloading_address,
           array_agg(DISTINCT r.trip_number COLLATE "C" ORDER BY r.trip_number COLLATE "C"),
           (array_agg(r.loading_at ORDER BY r.zoned_loading_at, r.trip_id) FILTER (WHERE r.zoned_loading_at IS NOT NULL))[1],
           min(btrim(r.loading_at) COLLATE "C") FILTER (WHERE r.wall_clock_loading),
           min(r.trip_id::text)
    FROM app.trip_route_ends r
    WHERE r.company_id = p_company_id AND (r.customer_id = p_customer_id OR r.supplier_id = p_customer_id)
      AND r.loading_address IS NOT NULL AND btrim(r.unloading_address) <> ''
    GROUP BY r.loading_address, r.unloading_address
    ORDER BY min(r.trip_id::text);
END
$$;
GRANT EXECUTE ON FUNCTION public.get_customer_destination_uses(uuid, uuid) TO authenticated, service_role;
