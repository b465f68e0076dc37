-- The effective distance of a tachograph day also tells whether that day's distance is known for
-- the whole day ('complete') or only in part ('missing'): pay periods are complete only over
-- complete days. The column is added at the end so the view keeps its other columns in place.
CREATE OR REPLACE VIEW public.tacho_effective_distance_records WITH (security_invoker = true) AS
SELECT DISTINCT ON (r.company_id, r.subject_id, r.record_date)
       r.id, r.company_id, r.subject_id, r.import_id, r.record_date, r.distance_km, r.start_odometer,
       r.end_odometer, r.source_type, r.source_priority, r.quality_score, r.source_updated_at,
       r.distance_coverage_status
FROM public.tacho_daily_records r
WHERE r.subject_id IS NOT NULL AND r.distance_km IS NOT NULL
ORDER BY r.company_id, r.subject_id, r.record_date, r.source_priority DESC, r.quality_score DESC,
         r.source_updated_at DESC, r.id;

REVOKE ALL ON public.tacho_effective_distance_records FROM anon;
GRANT SELECT ON public.tacho_effective_distance_records TO authenticated;
GRANT ALL ON public.tacho_effective_distance_records TO service_role;
