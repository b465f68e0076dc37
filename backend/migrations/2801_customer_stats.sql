-- Per-customer totals of the work orders: counts, value, distance, duration and the first and last
-- work order. security_invoker, so that the caller's own policies on trips and customers decide
-- what is counted: a member sees the statistics of their company's customers only.
--
-- The value comes from pricing_configuration.calculatedTotal when it is a plain JSON number; an
-- encrypted total (an envelope text) is never read by the server and counts as nothing.

CREATE OR REPLACE VIEW public.customer_stats WITH (security_invoker = true) AS
SELECT c.id AS customer_id,
       c.company_id,
       c.name AS customer_name,
       count(t.id)::integer AS total_trips,
       (count(t.id) FILTER (WHERE t.status = 'completed'))::integer AS completed_trips,
       (count(t.id) FILTER (WHERE t.status IN ('active', 'in_progress')))::integer AS active_trips,
       coalesce(sum(v.total), 0)::double precision AS total_revenue,
       coalesce(avg(v.total), 0)::double precision AS avg_trip_value,
       coalesce(sum(t.total_distance), 0)::double precision AS total_distance_m,
       coalesce(sum(t.total_duration), 0)::bigint AS total_duration_s,
       min(t.created_at) AS first_trip_date,
       max(t.created_at) AS last_trip_date
FROM public.customers c
JOIN public.trips t ON t.customer_id = c.id AND t.company_id = c.company_id
CROSS JOIN LATERAL (
    SELECT CASE WHEN jsonb_typeof(t.pricing_configuration -> 'calculatedTotal') = 'number'
                THEN (t.pricing_configuration ->> 'calculatedTotal')::numeric END AS total
) v
GROUP BY c.id, c.company_id, c.name;

GRANT SELECT ON public.customer_stats TO authenticated;
