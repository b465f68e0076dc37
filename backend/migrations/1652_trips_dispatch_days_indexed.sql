-- The dispatch relation's days as functions of the row, so that a condition on the first stop day
-- is checked in an index rather than worked out for every row of the company. A period's
-- read (a year of work orders) had reckoned the first day of every row its window selected, two
-- and a half times the period's rows, each through an aggregate over its stops. The days are the
-- same as before: the first stop day is the least first ten characters of the stops' times (the
-- creation day in Sofia without a timed stop); the end day is the expected completion's day, else
-- the latest stop end (a slot's end, else the stop's time), else the day of the last change.
--
-- Both are written as loops over the stops: about half the time of the aggregate over the stops'
-- elements. They raise nothing and tell nothing but their answer, whatever the stops hold, so the
-- company policy need not wait for them (as with the stop times of the list).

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
  RETURN coalesce(first_day, to_char(created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'));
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
  IF estimated_completion IS NOT NULL THEN
    RETURN to_char(estimated_completion AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD');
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
  RETURN coalesce(last_day, to_char(updated_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'));
END
$$;

ALTER FUNCTION app.trip_dispatch_start_day(jsonb, timestamptz) LEAKPROOF;
ALTER FUNCTION app.trip_dispatch_end_day(jsonb, timestamptz, timestamptz) LEAKPROOF;

-- In id order, the day beside the id: a read of a range of ids page by page (the pages taken in
-- id order) checks each entry's day in the index and visits only the rows that start in its span.
CREATE INDEX IF NOT EXISTS trips_company_id_dispatch_start_day_idx
    ON public.trips (company_id, id, app.trip_dispatch_start_day(activities, created_at));

-- The same columns in the same order; a read that names neither day reckons neither.
CREATE OR REPLACE VIEW public.trips_dispatch WITH (security_invoker = true) AS
    SELECT t.*,
        app.trip_dispatch_start_day(t.activities, t.created_at) AS dispatch_start_day,
        app.trip_dispatch_end_day(t.activities, t.estimated_completion, t.updated_at) AS dispatch_end_day
    FROM public.trips t;
