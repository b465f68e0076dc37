-- Which active geofences each truck was inside at the geofence monitor's last pass. Only the
-- server's monitor writes it (on change only); members of the company read it, and it is
-- published to realtime with the old row, so that a listener sees the entries and exits of a
-- change.

CREATE TABLE IF NOT EXISTS public.truck_geofence_state (
    truck_id uuid PRIMARY KEY REFERENCES public.trucks (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    inside_geofence_ids uuid[] NOT NULL DEFAULT '{}',
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS truck_geofence_state_company_idx ON public.truck_geofence_state (company_id);

SELECT app.install_row_triggers('public.truck_geofence_state', fill_company => false);

ALTER TABLE public.truck_geofence_state ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS truck_geofence_state_read ON public.truck_geofence_state;
CREATE POLICY truck_geofence_state_read ON public.truck_geofence_state FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));

REVOKE ALL ON public.truck_geofence_state FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.truck_geofence_state TO authenticated;
GRANT ALL ON public.truck_geofence_state TO service_role;
SELECT realtime.publish('public.truck_geofence_state');
