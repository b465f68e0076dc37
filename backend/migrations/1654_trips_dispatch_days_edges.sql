-- The dispatch days at the edges of time, and the dispatch relation read-only again.
--
-- An infinite expected completion has no day of its own: the end day is then the stops' latest
-- day, else the last change's, as the aggregate over the stops had it before 1652. A time within
-- Sofia's offset of the last timestamp has no day in Sofia (the conversion raises "timestamp out
-- of range"), and with the index of 1652 a work order holding one could not be written; the days
-- now give none there and raise nothing, as LEAKPROOF says.
--
-- 1652 wrote the relation over the table alone, which makes a view that takes writes; its days
-- stand in a subquery beside the row again, so the view is for reading only (the planner still
-- folds the subquery into the row's scan).

-- The day of a time in Sofia; none for an infinite time or one so late that Sofia's offset would
-- carry it past the last timestamp (where the conversion would raise).
CREATE OR REPLACE FUNCTION app.trip_sofia_day(p_at timestamptz) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE WHEN p_at < '294276-12-31 20:00:00+00' THEN to_char(p_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD') END
$$;

CREATE OR REPLACE FUNCTION app.trip_dispatch_start_day(stops jsonb, created_at timestamptz) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE COST 20
AS $$
DECLARE
  first_day text;
  day text;
BEGIN
  IF jsonb_typeof(stops) = 'array' THEN
    FOR i IN 0 .. jsonb_array_length(stops) - 1 LOOP
      day := left(stops -> i ->> 'dateTime', 10);
      IF day IS NOT NULL AND (first_day IS NULL OR day < first_day) THEN
        first_day := day;
      END IF;
    END LOOP;
  END IF;
  RETURN coalesce(first_day, app.trip_sofia_day(created_at));
END
$$;

CREATE OR REPLACE FUNCTION app.trip_dispatch_end_day(stops jsonb, estimated_completion timestamptz,
    updated_at timestamptz) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE COST 20
AS $$
DECLARE
  last_day text;
  day text;
  stop jsonb;
BEGIN
  -- An infinite expected completion has no day: the stops' or the last change's day stands.
  day := app.trip_sofia_day(estimated_completion);
  IF day IS NOT NULL THEN
    RETURN day;
  END IF;
  IF jsonb_typeof(stops) = 'array' THEN
    FOR i IN 0 .. jsonb_array_length(stops) - 1 LOOP
      stop := stops -> i;
      IF stop ->> 'dateTime' IS NOT NULL THEN
        day := left(coalesce(stop ->> 'slotEndTime', stop ->> 'dateTime'), 10);
        IF last_day IS NULL OR day > last_day THEN
          last_day := day;
        END IF;
      END IF;
    END LOOP;
  END IF;
  RETURN coalesce(last_day, app.trip_sofia_day(updated_at));
END
$$;

-- A function replaced loses its LEAKPROOF mark.
ALTER FUNCTION app.trip_sofia_day(timestamptz) LEAKPROOF;
ALTER FUNCTION app.trip_dispatch_start_day(jsonb, timestamptz) LEAKPROOF;
ALTER FUNCTION app.trip_dispatch_end_day(jsonb, timestamptz, timestamptz) LEAKPROOF;

-- The index holds start days the former function gave; built again with this one's.
REINDEX INDEX public.trips_company_id_dispatch_start_day_idx;

-- The same columns in the same order; a read that names neither day reckons neither.
CREATE OR REPLACE VIEW public.trips_dispatch WITH (security_invoker = true) AS
    SELECT t.*, days.dispatch_start_day, days.dispatch_end_day
    FROM public.trips t
    CROSS JOIN LATERAL (
        SELECT app.trip_dispatch_start_day(t.activities, t.created_at) AS dispatch_start_day,
            app.trip_dispatch_end_day(t.activities, t.estimated_completion, t.updated_at) AS dispatch_end_day
    ) AS days;
