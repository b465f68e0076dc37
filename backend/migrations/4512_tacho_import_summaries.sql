-- One row per saved import for its card in the list: its days (count, first, last), the four
-- activity totals, the distance, and the first vehicle usage (the first with a VIN). Read with
-- the caller's rights: the imports' own row filters apply.
CREATE OR REPLACE VIEW public.tacho_import_summaries WITH (security_invoker = true) AS
SELECT i.id AS import_id,
       i.company_id,
       count(r.id)::integer AS day_count,
       min(r.record_date) AS first_day,
       max(r.record_date) AS last_day,
       coalesce(sum(r.total_driving_minutes), 0)::integer AS total_driving_minutes,
       coalesce(sum(r.total_rest_minutes), 0)::integer AS total_rest_minutes,
       coalesce(sum(r.total_work_minutes), 0)::integer AS total_work_minutes,
       coalesce(sum(r.total_availability_minutes), 0)::integer AS total_availability_minutes,
       sum(r.distance_km) AS distance_km,
       usage.vin,
       usage.vehicle_registration
FROM public.tacho_imports i
LEFT JOIN public.tacho_daily_records r ON r.import_id = i.id
LEFT JOIN LATERAL (
    SELECT u.vin, u.vehicle_registration FROM public.tacho_vehicle_usages u
    WHERE u.import_id = i.id
    ORDER BY (u.vin IS NULL OR btrim(u.vin) = ''), u.start_time NULLS LAST, u.id
    LIMIT 1) AS usage ON true
GROUP BY i.id, i.company_id, usage.vin, usage.vehicle_registration;

REVOKE ALL ON public.tacho_import_summaries FROM anon;
GRANT SELECT ON public.tacho_import_summaries TO authenticated;
GRANT ALL ON public.tacho_import_summaries TO service_role;
