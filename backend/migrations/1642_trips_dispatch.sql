-- The dispatch board's relation over the work orders: each row with the days it occupies, as
-- YYYY-MM-DD texts the board compares with its window. A work order starts on the day of its
-- earliest stop (its creation day in Sofia without stops) and ends on the day it is expected to
-- complete, else the day of its latest stop end (a slot's end, else the stop's time), else the day
-- it was last changed. Stop times are wall-clock texts, so their first ten characters are the day.
-- security_invoker: the caller's row-level security on trips decides what it shows.

CREATE OR REPLACE VIEW public.trips_dispatch WITH (security_invoker = true) AS
    SELECT t.*,
        coalesce(stops.first_day, to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) AS dispatch_start_day,
        coalesce(to_char(t.estimated_completion AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'), stops.last_day,
            to_char(t.updated_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')) AS dispatch_end_day
    FROM public.trips t
    LEFT JOIN LATERAL (
        SELECT min(left(s ->> 'dateTime', 10)) AS first_day,
               max(left(coalesce(s ->> 'slotEndTime', s ->> 'dateTime'), 10)) AS last_day
        FROM jsonb_array_elements(CASE WHEN jsonb_typeof(t.activities) = 'array' THEN t.activities ELSE '[]'::jsonb END) AS s
        WHERE s ->> 'dateTime' IS NOT NULL
    ) AS stops ON true;

REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.trips_dispatch FROM anon, authenticated;
GRANT SELECT ON public.trips_dispatch TO authenticated;
