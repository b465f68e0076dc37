-- The work orders of a transport statistics period are found through the indexes on the first
-- loading's time and on the creation time of the company, instead of by working out the Sofia day
-- of every work order of the company for each statistic asked.
--
-- The narrowing keeps every row the days keep: a loading's Sofia day lies within a day of its
-- time's first ten characters (an offset moves it by less than a day), and a work order whose
-- loading gives no day counts by its creation, whose Sofia day starts and ends at Sofia's
-- midnights. The exact days are then compared as before, each row's worked out once.

CREATE OR REPLACE FUNCTION app.transport_period_trips(p_company_id uuid, p_start_date timestamptz,
    p_end_date timestamptz, p_truck_ids text[], p_customer_ids text[])
RETURNS TABLE (id uuid, status text, truck_id uuid, plate_key text, total_distance double precision,
               first_loading text, last_unloading text, revenue double precision, first_stop_at text)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
  company_currency text;
  first_day date := (p_start_date AT TIME ZONE 'Europe/Sofia')::date;
  end_day date := (p_end_date AT TIME ZONE 'Europe/Sofia')::date;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  SELECT coalesce(nullif(btrim(c.currency), ''), 'EUR') INTO company_currency FROM public.companies c WHERE c.id = p_company_id;
  RETURN QUERY
    SELECT t.id, t.status, t.truck_id, nullif(btrim(t.truck_plate_dashboard_key), ''), t.total_distance,
           d.loading, app.trip_stop_at(t.activities, 'unloading', true),
           app.trip_revenue(t.pricing_configuration, coalesce(company_currency, 'EUR')),
           (SELECT min(coalesce(nullif(s ->> 'dateTime', ''), nullif(s ->> 'date_time', '')))
              FROM jsonb_array_elements(CASE WHEN jsonb_typeof(t.activities) = 'array' THEN t.activities ELSE '[]'::jsonb END) AS s
              WHERE jsonb_typeof(s) = 'object')
    FROM public.trips t
    -- The first loading and the day worked out once a row (the fences keep them from being
    -- worked out again in each comparison).
    CROSS JOIN LATERAL (SELECT l.loading, coalesce(app.stop_sofia_day(nullif(l.loading, '')),
                                   to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) AS day
                        FROM (SELECT app.trip_stop_at(t.activities, 'loading', false) AS loading OFFSET 0) l OFFSET 0) d
    WHERE t.company_id = p_company_id
      AND ((app.trip_stop_at(t.activities, 'loading', false) COLLATE "C" >= to_char(first_day - 1, 'YYYY-MM-DD')
            AND app.trip_stop_at(t.activities, 'loading', false) COLLATE "C" < to_char(end_day + 1, 'YYYY-MM-DD'))
        OR (t.created_at >= (first_day::timestamp AT TIME ZONE 'Europe/Sofia')
            AND t.created_at < (end_day::timestamp AT TIME ZONE 'Europe/Sofia')))
      AND d.day >= to_char(p_start_date AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')
      AND d.day < to_char(p_end_date AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')
      AND (coalesce(cardinality(p_truck_ids), 0) = 0 OR t.truck_id::text = ANY (p_truck_ids)
           OR t.truck_plate_dashboard_key IN (SELECT k.plate_key FROM app.company_truck_keys(p_company_id, p_truck_ids) k))
      AND (coalesce(cardinality(p_customer_ids), 0) = 0 OR t.customer_id::text = ANY (p_customer_ids));
END
$$;
GRANT EXECUTE ON FUNCTION app.transport_period_trips(uuid, timestamptz, timestamptz, text[], text[]) TO authenticated, service_role;
