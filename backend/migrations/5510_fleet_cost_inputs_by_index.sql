-- The completed work orders of a fleet-cost period are found through the indexes on the first
-- loading's time and on the creation time of the caller's companies, instead of by working out the
-- Sofia day of every completed work order for each page asked.
--
-- The narrowing keeps every row the days keep: a loading's Sofia day lies within a day of its
-- time's first ten characters (an offset moves it by less than a day), and a work order without a
-- loading time counts by its creation. The exact days are then compared as before, and the
-- work orders' own row-level security still decides what the caller sees.

CREATE OR REPLACE FUNCTION public.fleet_completed_trip_distance_inputs(p_start date, p_end date,
    p_after_id text DEFAULT NULL, p_limit int DEFAULT 500)
RETURNS TABLE (id text, truck_id text, truck_plate_number text)
LANGUAGE plpgsql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
#variable_conflict use_column
BEGIN
  IF p_start IS NULL OR p_end IS NULL THEN
    RAISE EXCEPTION 'The period needs a first and an end day' USING ERRCODE = '22023';
  END IF;
  IF p_limit IS NULL OR p_limit < 1 OR p_limit > 500 THEN
    RAISE EXCEPTION 'The page size must be between 1 and 500' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY
    SELECT t.id::text, t.truck_id::text, coalesce(t.truck_plate_number, '')
    FROM public.trips t
    WHERE t.company_id IN (SELECT m.company_id FROM public.company_members m WHERE m.user_id = auth.uid())
      AND t.status = 'completed'
      AND ((app.trip_stop_at(t.activities, 'loading', false) COLLATE "C" >= to_char(p_start - 1, 'YYYY-MM-DD')
            AND app.trip_stop_at(t.activities, 'loading', false) COLLATE "C" < to_char(p_end + 1, 'YYYY-MM-DD'))
        OR (t.created_at >= (p_start - 1)::timestamptz AND t.created_at < (p_end + 1)::timestamptz))
      AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')),
                   to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'))
          >= to_char(p_start, 'YYYY-MM-DD')
      AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')),
                   to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'))
          < to_char(p_end, 'YYYY-MM-DD')
      AND (p_after_id IS NULL OR t.id::text > p_after_id)
    ORDER BY t.id::text
    LIMIT p_limit;
END
$$;
REVOKE ALL ON FUNCTION public.fleet_completed_trip_distance_inputs(date, date, text, int) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.fleet_completed_trip_distance_inputs(date, date, text, int) TO authenticated, service_role;
