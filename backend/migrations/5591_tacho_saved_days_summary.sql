-- The tachograph page's overview of the saved downloads' days: for driver cards and for vehicle
-- units apart, how many downloads have days in the range, how many days, the four activity totals,
-- the distance (null when no day has one) and the first and last day. The page read every day of
-- every download ever saved (with its activities) to add these up; one row a kind comes back now.
-- A day two downloads both hold counts twice, as each download's own. Without a first or last day
-- the range is open at that end. A vehicle unit's download is the one whose card number begins
-- with "VU_".
--
-- The rows are the caller's company's, for the roles that read tachograph data: the same rule as
-- the tables' own row filters, asked once for the statement instead of once for each of the
-- hundreds of thousands of days years of downloads hold (4.8 s against about a tenth of it).

-- The saved downloads' days of a company by day, for a range's sums and its export.
CREATE INDEX IF NOT EXISTS tacho_daily_records_saved_day_idx ON public.tacho_daily_records (company_id, record_date)
    WHERE import_id IS NOT NULL;

CREATE OR REPLACE FUNCTION public.tacho_saved_days_summary(p_first_day date DEFAULT NULL, p_last_day date DEFAULT NULL)
RETURNS TABLE (vehicle_unit boolean, imports_with_activity integer, day_count integer, total_driving_minutes bigint,
               total_rest_minutes bigint, total_work_minutes bigint, total_availability_minutes bigint,
               distance_km double precision, first_day date, last_day date)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  WITH caller AS (
    SELECT app.current_company_id() AS company_id
  )
  SELECT starts_with(i.driver_card_number, 'VU_'),
         count(DISTINCT r.import_id)::integer,
         count(*)::integer,
         sum(r.total_driving_minutes)::bigint,
         sum(r.total_rest_minutes)::bigint,
         sum(r.total_work_minutes)::bigint,
         sum(r.total_availability_minutes)::bigint,
         sum(r.distance_km),
         min(r.record_date),
         max(r.record_date)
  FROM caller
  JOIN public.tacho_daily_records r ON r.company_id = caller.company_id
  JOIN public.tacho_imports i ON i.id = r.import_id AND i.company_id = caller.company_id
  WHERE app.reads_tacho_of(caller.company_id)
    AND r.import_id IS NOT NULL
    AND (p_first_day IS NULL OR r.record_date >= p_first_day)
    AND (p_last_day IS NULL OR r.record_date <= p_last_day)
  GROUP BY 1
$$;
REVOKE ALL ON FUNCTION public.tacho_saved_days_summary(date, date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.tacho_saved_days_summary(date, date) TO authenticated, service_role;
