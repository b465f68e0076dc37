-- The driver hours of a company, a page at a time: each active driver subject by id (at most 100
-- after p_after) with its effective days of the 35 up to p_today, its open findings and its latest
-- live snapshot. Office members of the company only; another company's caller is refused (42501).
CREATE OR REPLACE FUNCTION public.get_tacho_hours_page(p_company_id uuid, p_today date, p_after uuid DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF p_company_id IS NULL OR NOT app.reads_tacho_of(p_company_id) THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF p_today IS NULL THEN
    RAISE EXCEPTION 'The day is required' USING ERRCODE = '22023';
  END IF;
  RETURN coalesce((
    SELECT jsonb_agg(page.row ORDER BY page.id)
    FROM (
      SELECT s.id,
             jsonb_build_object(
               'id', s.id,
               'worker_id', s.worker_id,
               'display_name', s.display_name,
               'open_findings', (SELECT count(*) FROM public.tacho_compliance_findings f
                                 WHERE f.subject_id = s.id AND f.status = 'open'),
               'records', (SELECT jsonb_agg(jsonb_build_object(
                                    'subject_id', r.subject_id,
                                    'record_date', r.record_date,
                                    'activities', r.activities,
                                    'total_driving_minutes', r.total_driving_minutes,
                                    'total_rest_minutes', r.total_rest_minutes,
                                    'total_work_minutes', r.total_work_minutes,
                                    'total_availability_minutes', r.total_availability_minutes,
                                    'distance_km', r.distance_km,
                                    'start_odometer', r.start_odometer,
                                    'end_odometer', r.end_odometer,
                                    'coverage_status', r.coverage_status,
                                    'source_type', r.source_type) ORDER BY r.record_date)
                           FROM public.tacho_effective_daily_records r
                           WHERE r.company_id = p_company_id AND r.subject_id = s.id
                             AND r.record_date BETWEEN p_today - 34 AND p_today),
               'snapshot', (SELECT l.counters || jsonb_build_object(
                                     'subject_id', l.subject_id,
                                     'observed_at', to_char(l.captured_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'))
                            FROM public.tacho_live_snapshots l WHERE l.subject_id = s.id)) AS row
      FROM public.tacho_subjects s
      WHERE s.company_id = p_company_id AND s.subject_type = 'driver' AND s.is_active
        AND (p_after IS NULL OR s.id > p_after)
      ORDER BY s.id
      LIMIT 100) AS page), '[]'::jsonb);
END
$$;
REVOKE ALL ON FUNCTION public.get_tacho_hours_page(uuid, date, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_tacho_hours_page(uuid, date, uuid) TO authenticated, service_role;
