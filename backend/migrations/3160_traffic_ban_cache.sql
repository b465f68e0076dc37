-- The latest published truck traffic-ban calendar, one row per language. Only the backend's
-- traffic-ban-refresh job writes it (as service_role); every signed-in user reads it.

CREATE TABLE IF NOT EXISTS public.traffic_ban_cache (
    language text PRIMARY KEY CHECK (language ~ '^[a-z]{2}$'),
    source_url text NOT NULL DEFAULT '',
    payload jsonb NOT NULL CHECK (jsonb_typeof(payload) = 'object'),
    fetched_at timestamptz NOT NULL DEFAULT now(),
    valid_from date,
    valid_to date,
    item_count integer NOT NULL DEFAULT 0 CHECK (item_count >= 0)
);

ALTER TABLE public.traffic_ban_cache ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS traffic_ban_cache_read ON public.traffic_ban_cache;
CREATE POLICY traffic_ban_cache_read ON public.traffic_ban_cache FOR SELECT TO authenticated USING (true);
REVOKE ALL ON public.traffic_ban_cache FROM anon, authenticated;
GRANT SELECT ON public.traffic_ban_cache TO authenticated;
GRANT ALL ON public.traffic_ban_cache TO service_role;
