-- The GPS actuals of work orders: the track samples kept for a work order (paged by id) and one
-- snapshot row per work order with its last actual-distance result and its last driven route.
-- A row belongs to the company of its work order: the company is taken from the trip, never from
-- the client. Everyone of the company reads its work orders' rows; the office (owner, admin,
-- member) writes them.

CREATE TABLE IF NOT EXISTS public.trip_gps_history (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text CHECK (length(id) BETWEEN 1 AND 64),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    device_id text CHECK (length(device_id) <= 200),
    "timestamp" timestamptz NOT NULL,
    latitude double precision NOT NULL CHECK (latitude BETWEEN -90 AND 90),
    longitude double precision NOT NULL CHECK (longitude BETWEEN -180 AND 180),
    speed double precision,
    heading double precision,
    odometer double precision,
    fuel_level double precision,
    is_engine_on boolean,
    raw_data jsonb CHECK (raw_data IS NULL OR (jsonb_typeof(raw_data) = 'object' AND octet_length(raw_data::text) <= 4096)),
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT trip_gps_history_sample_key UNIQUE NULLS NOT DISTINCT (trip_id, device_id, "timestamp")
);
CREATE INDEX IF NOT EXISTS trip_gps_history_trip_id_idx ON public.trip_gps_history (trip_id, id);
CREATE INDEX IF NOT EXISTS trip_gps_history_trip_time_idx ON public.trip_gps_history (trip_id, "timestamp");

CREATE TABLE IF NOT EXISTS public.trip_gps_snapshots (
    trip_id uuid PRIMARY KEY REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    input_fingerprint text NOT NULL DEFAULT '' CHECK (length(input_fingerprint) <= 200),
    snapshot_version integer NOT NULL DEFAULT 1,
    actual_status text NOT NULL DEFAULT 'missingGpsData'
        CHECK (actual_status IN ('available', 'unlinked', 'missingGpsData', 'notStarted')),
    distance_payload jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(distance_payload) = 'object'),
    expires_at timestamptz,
    refresh_error text CHECK (length(refresh_error) <= 2000),
    updated_at timestamptz NOT NULL DEFAULT now(),
    route_polyline jsonb CHECK (route_polyline IS NULL OR jsonb_typeof(route_polyline) = 'array'),
    route_window_start_at timestamptz,
    route_window_end_at timestamptz,
    route_captured_at timestamptz
);
CREATE INDEX IF NOT EXISTS trip_gps_snapshots_company_idx ON public.trip_gps_snapshots (company_id);

-- The company is the trip's. Under the caller's rights a trip of another company is invisible, so
-- its company stays unknown and the policy refuses the row. A row never moves to another trip's
-- company.
CREATE OR REPLACE FUNCTION app.fill_trip_gps_company() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  NEW.company_id := (SELECT t.company_id FROM public.trips t WHERE t.id = NEW.trip_id);
  IF TG_TABLE_NAME = 'trip_gps_snapshots' THEN
    NEW.updated_at := now();
  ELSIF TG_OP = 'UPDATE' THEN
    NEW.created_at := OLD.created_at;
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.fill_trip_gps_company() FROM PUBLIC;

DROP TRIGGER IF EXISTS trip_gps_history_company ON public.trip_gps_history;
CREATE TRIGGER trip_gps_history_company BEFORE INSERT OR UPDATE ON public.trip_gps_history
    FOR EACH ROW EXECUTE FUNCTION app.fill_trip_gps_company();
DROP TRIGGER IF EXISTS trip_gps_snapshots_company ON public.trip_gps_snapshots;
CREATE TRIGGER trip_gps_snapshots_company BEFORE INSERT OR UPDATE ON public.trip_gps_snapshots
    FOR EACH ROW EXECUTE FUNCTION app.fill_trip_gps_company();

ALTER TABLE public.trip_gps_history ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.trip_gps_snapshots ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS trip_gps_history_read ON public.trip_gps_history;
CREATE POLICY trip_gps_history_read ON public.trip_gps_history FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
DROP POLICY IF EXISTS trip_gps_history_write ON public.trip_gps_history;
CREATE POLICY trip_gps_history_write ON public.trip_gps_history FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_office_member())
    WITH CHECK (company_id IS NOT NULL AND company_id = (SELECT app.current_company_id()) AND app.is_office_member());

DROP POLICY IF EXISTS trip_gps_snapshots_read ON public.trip_gps_snapshots;
CREATE POLICY trip_gps_snapshots_read ON public.trip_gps_snapshots FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
DROP POLICY IF EXISTS trip_gps_snapshots_write ON public.trip_gps_snapshots;
CREATE POLICY trip_gps_snapshots_write ON public.trip_gps_snapshots FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_office_member())
    WITH CHECK (company_id IS NOT NULL AND company_id = (SELECT app.current_company_id()) AND app.is_office_member());

REVOKE ALL ON public.trip_gps_history, public.trip_gps_snapshots FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.trip_gps_history, public.trip_gps_snapshots TO authenticated;
GRANT ALL ON public.trip_gps_history, public.trip_gps_snapshots TO service_role;

-- The odometer distance of each listed work order (at most 100) from its stored samples: the last
-- reading minus the first, provided both are readable, the readings never go back, and no step
-- is faster than 200 km/h (a step of no time may not advance). A work order whose samples do not
-- pass gives a null distance; one the caller cannot see gives no row. Runs with the caller's
-- rights, so the policies above confine it.
CREATE OR REPLACE FUNCTION public.get_trip_odometer_summaries(p_trip_ids uuid[])
RETURNS TABLE (trip_id uuid, distance_km double precision)
LANGUAGE plpgsql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  wanted uuid;
  sample record;
  first_ts timestamptz;
  first_km double precision;
  prev_ts timestamptz;
  prev_km double precision;
  last_ts timestamptz;
  last_km double precision;
  samples integer;
  broken boolean;
  hours double precision;
BEGIN
  IF coalesce(cardinality(p_trip_ids), 0) > 100 THEN
    RAISE EXCEPTION 'At most 100 work orders per call' USING ERRCODE = '22023';
  END IF;
  FOREACH wanted IN ARRAY coalesce(p_trip_ids, ARRAY[]::uuid[]) LOOP
    CONTINUE WHEN NOT EXISTS (SELECT 1 FROM public.trips t WHERE t.id = wanted);
    samples := 0;
    broken := false;
    first_ts := NULL; first_km := NULL; prev_ts := NULL; prev_km := NULL; last_ts := NULL; last_km := NULL;
    FOR sample IN
      SELECT h."timestamp" AS ts, h.odometer AS km FROM public.trip_gps_history h
      WHERE h.trip_id = wanted ORDER BY h."timestamp", h.id
    LOOP
      samples := samples + 1;
      last_ts := sample.ts;
      last_km := sample.km;
      IF samples = 1 THEN
        first_ts := sample.ts;
        first_km := sample.km;
        prev_ts := sample.ts;
        prev_km := sample.km;
        CONTINUE;
      END IF;
      CONTINUE WHEN broken OR sample.km IS NULL;
      IF prev_km IS NULL OR sample.km = 'NaN'::double precision OR sample.km IN ('Infinity', '-Infinity')
         OR sample.km < 0 OR sample.km < prev_km THEN
        broken := true;
        CONTINUE;
      END IF;
      hours := extract(epoch FROM sample.ts - prev_ts) / 3600.0;
      IF (hours <= 0 AND sample.km > prev_km) OR (hours > 0 AND (sample.km - prev_km) / hours > 200) THEN
        broken := true;
        CONTINUE;
      END IF;
      prev_ts := sample.ts;
      prev_km := sample.km;
    END LOOP;
    trip_id := wanted;
    distance_km := NULL;
    IF samples >= 2 AND NOT broken AND first_km IS NOT NULL AND last_km IS NOT NULL
       AND first_km >= 0 AND last_km >= 0 AND first_km <> 'NaN' AND last_km <> 'NaN'
       AND first_km <> 'Infinity' AND last_km <> 'Infinity' AND last_ts > first_ts THEN
      distance_km := last_km - first_km;
    END IF;
    RETURN NEXT;
  END LOOP;
END
$$;
REVOKE ALL ON FUNCTION public.get_trip_odometer_summaries(uuid[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_trip_odometer_summaries(uuid[]) TO authenticated, service_role;
