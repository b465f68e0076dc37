-- The data health card's figures of each active identity, summed here: the last day its saved
-- downloads cover and when its newest parsed DDD file came; of its effective days from
-- p_record_from on, the last day, the source of the day updated last (of equal updates the later
-- day's), and the largest end odometer; and for a vehicle the minutes of its effective days from
-- p_activity_from on during which no card was inserted (an activity whose flag says so, each
-- activity's minutes cut to whole ones). The card read all those days (about 23,000 rows for 140
-- identities) and the marks of every download with the tables' row filter asked for each row:
-- two thirds of a second. An identity without any of them answers nulls (and zero minutes).
--
-- The rows are the caller's company's, for the roles that read tachograph data: the same rule as
-- the tables' own row filters, asked once for the statement.

CREATE OR REPLACE FUNCTION public.tacho_subject_health_marks(p_record_from date, p_activity_from date)
RETURNS TABLE (subject_id uuid, coverage_end date, archived_at timestamptz, last_day date, source_type text,
               end_odometer bigint, card_absent_minutes bigint)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  WITH caller AS (
    SELECT app.current_company_id() AS company_id
  ),
  subjects AS (
    SELECT s.id, s.subject_type, s.company_id
    FROM caller
    JOIN public.tacho_subjects s ON s.company_id = caller.company_id
    WHERE app.reads_tacho_of(caller.company_id) AND s.is_active
  ),
  -- Per identity and day the row of the highest source priority, then quality, then the newest
  -- (as tacho_effective_daily_records chooses); a vehicle's activities are read for its last days
  -- only.
  effective AS (
    SELECT DISTINCT ON (r.subject_id, r.record_date)
           r.id, r.subject_id, r.record_date, r.source_type, r.source_updated_at, r.end_odometer, s.subject_type
    FROM subjects s
    JOIN public.tacho_daily_records r ON r.company_id = s.company_id AND r.subject_id = s.id
    WHERE r.record_date >= p_record_from
    ORDER BY r.subject_id, r.record_date, r.source_priority DESC, r.quality_score DESC, r.source_updated_at DESC, r.id
  ),
  days AS (
    SELECT e.subject_id, max(e.record_date) AS last_day, max(e.end_odometer) AS end_odometer
    FROM effective e
    GROUP BY e.subject_id
  ),
  latest AS (
    SELECT DISTINCT ON (e.subject_id) e.subject_id, e.source_type
    FROM effective e
    ORDER BY e.subject_id, coalesce(e.source_updated_at, e.record_date::timestamp AT TIME ZONE 'UTC') DESC, e.record_date DESC
  ),
  absent AS (
    SELECT e.subject_id, sum(trunc((a ->> 'durationMinutes')::double precision))::bigint AS minutes
    FROM effective e
    JOIN public.tacho_daily_records r ON r.id = e.id
    CROSS JOIN LATERAL jsonb_array_elements(r.activities) AS a
    WHERE e.subject_type = 'vehicle' AND e.record_date >= p_activity_from
      AND jsonb_typeof(a) = 'object'
      AND a -> 'cardInserted' = 'false'::jsonb
      AND jsonb_typeof(a -> 'durationMinutes') = 'number'
    GROUP BY e.subject_id
  ),
  marks AS (
    SELECT i.subject_id, max(i.coverage_end) AS coverage_end,
           max(i.imported_at) FILTER (WHERE i.source_type = 'ddd' AND i.parse_status = 'parsed') AS archived_at
    FROM subjects s
    JOIN public.tacho_imports i ON i.company_id = s.company_id AND i.subject_id = s.id
    GROUP BY i.subject_id
  )
  SELECT s.id, m.coverage_end, m.archived_at, d.last_day, l.source_type, d.end_odometer, coalesce(a.minutes, 0)
  FROM subjects s
  LEFT JOIN marks m ON m.subject_id = s.id
  LEFT JOIN days d ON d.subject_id = s.id
  LEFT JOIN latest l ON l.subject_id = s.id
  LEFT JOIN absent a ON a.subject_id = s.id
$$;
REVOKE ALL ON FUNCTION public.tacho_subject_health_marks(date, date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.tacho_subject_health_marks(date, date) TO authenticated, service_role;
