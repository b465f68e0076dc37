-- Work orders created from the tariff shippers' order tables. The plain import columns say which
-- request made a work order (one per request id and company, so that a retry after a lost answer
-- returns the work order made the first time), its loading day, its factory or plant and its
-- order references or transport group; the procedures find look-alike work orders by them.
-- Clients create these work orders only through the two procedures, which take the company,
-- number, authors, status and import columns from the server and store the client-encrypted
-- payload's other columns as written.

ALTER TABLE public.trips
    ADD COLUMN IF NOT EXISTS import_request_id uuid,
    ADD COLUMN IF NOT EXISTS import_kind text CHECK (import_kind IN ('austroterm', 'baumit')),
    ADD COLUMN IF NOT EXISTS import_loading_date date,
    ADD COLUMN IF NOT EXISTS import_origin text,
    ADD COLUMN IF NOT EXISTS import_order_references text[],
    ADD COLUMN IF NOT EXISTS import_transport_group text;

CREATE UNIQUE INDEX IF NOT EXISTS trips_company_import_request_idx ON public.trips (company_id, import_request_id)
    WHERE import_request_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS trips_company_import_day_idx ON public.trips (company_id, import_kind, import_loading_date)
    WHERE import_kind IS NOT NULL;

-- The keys of a payload the server sets itself; they are ignored when the client sends them.
CREATE OR REPLACE FUNCTION app.trip_import_server_keys() RETURNS text[]
LANGUAGE sql IMMUTABLE
AS $$
  SELECT ARRAY['id', 'company_id', 'trip_number', 'created_by', 'last_modified_by', 'status', 'created_at',
               'updated_at', 'import_request_id', 'import_kind', 'import_loading_date', 'import_origin',
               'import_order_references', 'import_transport_group']
$$;

-- Inserts one imported work order, or returns the one this request made before. 22023 for a
-- payload that is not an object of known columns; 42501 when it points at another company's rows;
-- 23505 when `duplicate_found` and the caller did not allow it.
CREATE OR REPLACE FUNCTION app.insert_imported_trip(
    company uuid, kind text, request_id uuid, loading_date date, origin text, order_references text[],
    transport_group text, payload jsonb, duplicate_found boolean, allow_duplicate boolean)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  existing public.trips;
  created public.trips;
  row_values jsonb;
  unknown text;
  columns text;
BEGIN
  IF jsonb_typeof(payload) IS DISTINCT FROM 'object' THEN
    RAISE EXCEPTION 'The work order must be an object' USING ERRCODE = '22023';
  END IF;
  SELECT k INTO unknown FROM jsonb_object_keys(payload) AS k
  WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                    WHERE a.attrelid = 'public.trips'::regclass AND a.attnum > 0 AND NOT a.attisdropped
                      AND a.attname = k)
  LIMIT 1;
  IF unknown IS NOT NULL THEN
    RAISE EXCEPTION 'The work order has an unknown field' USING ERRCODE = '22023';
  END IF;

  -- One request at a time per company and id, so that two deliveries of one request cannot both insert.
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended(company::text || '/' || request_id::text, 4730));
  SELECT * INTO existing FROM public.trips t WHERE t.company_id = company AND t.import_request_id = request_id;
  IF FOUND THEN
    RETURN to_jsonb(existing);
  END IF;
  IF duplicate_found AND NOT coalesce(allow_duplicate, false) THEN
    RAISE EXCEPTION 'A work order of this day looks the same' USING ERRCODE = '23505';
  END IF;

  row_values := (payload - app.trip_import_server_keys()) || jsonb_build_object(
    'company_id', company, 'status', 'active', 'import_request_id', request_id, 'import_kind', kind,
    'import_loading_date', loading_date, 'import_origin', origin, 'import_order_references', to_jsonb(order_references),
    'import_transport_group', transport_group);
  BEGIN
    created := jsonb_populate_record(NULL::public.trips, row_values);
  EXCEPTION WHEN data_exception OR invalid_text_representation THEN
    RAISE EXCEPTION 'The work order has a field of the wrong type' USING ERRCODE = '22023';
  END;
  IF NOT app.trip_references_company_rows(company, created.customer_id, created.supplier_id,
       created.supplier_contractor_id, created.contractor_id, created.truck_id, created.trailer_id, created.driver_id) THEN
    RAISE EXCEPTION 'The work order points at rows of another company' USING ERRCODE = '42501';
  END IF;

  -- Only the columns given: the others keep their defaults. The names are the table's own columns.
  SELECT string_agg(format('%I', k), ', ') INTO columns FROM jsonb_object_keys(row_values) AS k;
  EXECUTE format('INSERT INTO public.trips (%s) SELECT %s FROM jsonb_populate_record(NULL::public.trips, $1) RETURNING *',
                 columns, columns)
    INTO created USING row_values;
  RETURN to_jsonb(created);
END
$$;
REVOKE ALL ON FUNCTION app.insert_imported_trip(uuid, text, uuid, date, text, text[], text, jsonb, boolean, boolean)
    FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.check_import_dates(p_loading_dates text[]) RETURNS date[]
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
DECLARE
  day text;
  days date[] := ARRAY[]::date[];
BEGIN
  IF p_loading_dates IS NULL OR cardinality(p_loading_dates) > 1000 THEN
    RAISE EXCEPTION 'Between 0 and 1,000 loading days' USING ERRCODE = '22023';
  END IF;
  FOREACH day IN ARRAY p_loading_dates LOOP
    IF day IS NULL OR day !~ '^\d{4}-\d{2}-\d{2}$' THEN
      RAISE EXCEPTION 'A loading day is written yyyy-MM-dd' USING ERRCODE = '22023';
    END IF;
    BEGIN
      days := days || day::date;
    EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
      RAISE EXCEPTION 'A loading day is written yyyy-MM-dd' USING ERRCODE = '22023';
    END;
  END LOOP;
  RETURN days;
END
$$;

-- The company's work orders of those days that are not cancelled: imported ones by their loading
-- day, the others by the day their first loading stop is written for.
CREATE OR REPLACE FUNCTION app.import_candidate_trips(company uuid, days date[])
RETURNS TABLE (trip public.trips, loading_day date, loading_address text)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT t, coalesce(t.import_loading_date, left(s.first_loading_at, 10)::date),
         (SELECT e ->> 'address' FROM jsonb_array_elements(
                   CASE WHEN jsonb_typeof(t.activities) = 'array' THEN t.activities ELSE '[]'::jsonb END)
                   WITH ORDINALITY AS a(e, n)
          WHERE jsonb_typeof(e) = 'object' AND e ->> 'type' = 'loading' ORDER BY n LIMIT 1)
  FROM public.trips t
  LEFT JOIN app.trip_list_stops s ON s.trip_id = t.id
  WHERE t.company_id = company
    AND lower(btrim(coalesce(t.status, ''))) NOT IN ('cancelled', 'canceled')
    AND (t.import_loading_date = ANY (days)
         OR (t.import_loading_date IS NULL AND s.first_loading_at ~ '^\d{4}-\d{2}-\d{2}'
             AND left(s.first_loading_at, 10) = ANY (SELECT to_char(d, 'YYYY-MM-DD') FROM unnest(days) AS d)))
$$;
REVOKE ALL ON FUNCTION app.import_candidate_trips(uuid, date[]) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.trip_goods_descriptions(goods jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE
AS $$
  SELECT coalesce(jsonb_agg(g -> 'additionalInfo') FILTER (WHERE jsonb_typeof(g -> 'additionalInfo') = 'string'),
                  '[]'::jsonb)
  FROM jsonb_array_elements(CASE WHEN jsonb_typeof(goods) = 'array' THEN goods ELSE '[]'::jsonb END) AS g
$$;

CREATE OR REPLACE FUNCTION public.get_austroterm_import_candidates(p_loading_dates text[]) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('austroterm');
  days date[] := app.check_import_dates(p_loading_dates);
BEGIN
  RETURN coalesce((
    SELECT jsonb_agg(jsonb_build_object(
             'id', (c.trip).id, 'trip_number', (c.trip).trip_number, 'request_id', (c.trip).import_request_id,
             'loading_date', to_char(c.loading_day, 'YYYY-MM-DD'),
             'loading_address', coalesce(c.loading_address,
                                         CASE WHEN (c.trip).import_kind = 'austroterm' THEN (c.trip).import_origin END),
             'supplier_order_number', (c.trip).supplier_order_number,
             'order_references', to_jsonb((c.trip).import_order_references),
             'descriptions', app.trip_goods_descriptions((c.trip).goods))
           ORDER BY (c.trip).created_at, (c.trip).id)
    FROM app.import_candidate_trips(company, days) c), '[]'::jsonb);
END
$$;
REVOKE ALL ON FUNCTION public.get_austroterm_import_candidates(text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_austroterm_import_candidates(text[]) TO authenticated;

CREATE OR REPLACE FUNCTION public.get_baumit_import_candidates(p_loading_dates text[]) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('baumit');
  days date[] := app.check_import_dates(p_loading_dates);
BEGIN
  RETURN coalesce((
    SELECT jsonb_agg(jsonb_build_object(
             'id', (c.trip).id, 'trip_number', (c.trip).trip_number, 'request_id', (c.trip).import_request_id,
             'loading_date', to_char(c.loading_day, 'YYYY-MM-DD'),
             'plant', CASE WHEN (c.trip).import_kind = 'baumit' THEN (c.trip).import_origin END,
             'loading_address', c.loading_address,
             'transport_group', (c.trip).import_transport_group,
             'descriptions', app.trip_goods_descriptions((c.trip).goods))
           ORDER BY (c.trip).created_at, (c.trip).id)
    FROM app.import_candidate_trips(company, days) c), '[]'::jsonb);
END
$$;
REVOKE ALL ON FUNCTION public.get_baumit_import_candidates(text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_baumit_import_candidates(text[]) TO authenticated;

CREATE OR REPLACE FUNCTION public.create_austroterm_import_work_order(
    p_request_id uuid, p_loading_date date, p_origin text, p_order_references text[], p_payload jsonb,
    p_allow_duplicate boolean DEFAULT false)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('austroterm');
  refs text[];
BEGIN
  IF p_request_id IS NULL OR p_loading_date IS NULL OR p_origin IS NULL OR p_origin NOT IN ('sofia', 'aytos')
     OR p_order_references IS NULL OR cardinality(p_order_references) NOT BETWEEN 1 AND 200
     OR EXISTS (SELECT 1 FROM unnest(p_order_references) AS r WHERE r IS NULL OR btrim(r) = '' OR char_length(r) > 60) THEN
    RAISE EXCEPTION 'An Austroterm order needs a request id, a day, a factory and 1 to 200 order references'
      USING ERRCODE = '22023';
  END IF;
  SELECT array_agg(DISTINCT btrim(r)) INTO refs FROM unnest(p_order_references) AS r;
  RETURN app.insert_imported_trip(company, 'austroterm', p_request_id, p_loading_date, p_origin, p_order_references,
    NULL, p_payload,
    EXISTS (SELECT 1 FROM public.trips t
            WHERE t.company_id = company AND t.import_kind = 'austroterm' AND t.import_loading_date = p_loading_date
              AND t.import_origin = p_origin AND t.import_order_references && refs
              AND t.import_request_id IS DISTINCT FROM p_request_id
              AND lower(btrim(coalesce(t.status, ''))) NOT IN ('cancelled', 'canceled')),
    p_allow_duplicate);
END
$$;
REVOKE ALL ON FUNCTION public.create_austroterm_import_work_order(uuid, date, text, text[], jsonb, boolean)
    FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.create_austroterm_import_work_order(uuid, date, text, text[], jsonb, boolean)
    TO authenticated;

CREATE OR REPLACE FUNCTION public.create_baumit_import_work_order(
    p_request_id uuid, p_loading_date date, p_plant text, p_transport_group text, p_payload jsonb,
    p_allow_duplicate boolean DEFAULT false)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('baumit');
  grouped text := btrim(p_transport_group);
BEGIN
  IF p_request_id IS NULL OR p_loading_date IS NULL OR p_plant IS NULL OR p_plant NOT IN ('yambol', 'elinPelin')
     OR grouped IS NULL OR grouped = '' OR char_length(grouped) > 80 THEN
    RAISE EXCEPTION 'A Baumit order needs a request id, a day, a plant and a transport group of 1 to 80 characters'
      USING ERRCODE = '22023';
  END IF;
  RETURN app.insert_imported_trip(company, 'baumit', p_request_id, p_loading_date, p_plant, NULL, grouped, p_payload,
    EXISTS (SELECT 1 FROM public.trips t
            WHERE t.company_id = company AND t.import_kind = 'baumit' AND t.import_loading_date = p_loading_date
              AND t.import_origin = p_plant AND t.import_transport_group = grouped
              AND t.import_request_id IS DISTINCT FROM p_request_id
              AND lower(btrim(coalesce(t.status, ''))) NOT IN ('cancelled', 'canceled')),
    p_allow_duplicate);
END
$$;
REVOKE ALL ON FUNCTION public.create_baumit_import_work_order(uuid, date, text, text, jsonb, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.create_baumit_import_work_order(uuid, date, text, text, jsonb, boolean) TO authenticated;
