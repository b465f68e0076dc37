-- Predicted arrivals of followed trucks at the next monitored stop of their work order, and the
-- alerts of those predicted late. The server's ETA function and its monitoring job are the only
-- writers (as service_role); office members of the company read their company's rows.
--
-- One prediction per work order, truck and target stop: a newer computation replaces it. One
-- alert per work order, truck and target stop too: it stays active while the stop is predicted
-- late (its count and time rise at each repeated notification) and is resolved when the stop is
-- on time again or done.

CREATE TABLE IF NOT EXISTS public.gps_eta_predictions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    provider text CHECK (length(provider) <= 50),
    provider_account_id text CHECK (length(provider_account_id) <= 500),
    provider_vehicle_id text CHECK (length(provider_vehicle_id) <= 200),
    target_activity_index integer NOT NULL CHECK (target_activity_index >= 0),
    target_activity_type text CHECK (length(target_activity_type) <= 50),
    target_address text,
    target_deadline_at timestamptz,
    predicted_arrival_at timestamptz,
    route_seconds integer CHECK (route_seconds >= 0),
    route_distance_meters integer CHECK (route_distance_meters >= 0),
    traffic_delay_seconds integer CHECK (traffic_delay_seconds >= 0),
    projected_break_seconds integer NOT NULL DEFAULT 0 CHECK (projected_break_seconds >= 0),
    margin_seconds integer,
    status text NOT NULL CHECK (status IN ('on_time', 'at_risk', 'late', 'no_deadline')),
    confidence text NOT NULL CHECK (confidence IN ('tacho_history', 'tacho_counter_estimated', 'traffic_only')),
    details jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(details) = 'object'),
    computed_at timestamptz NOT NULL,
    expires_at timestamptz NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT gps_eta_predictions_target_unique UNIQUE (trip_id, truck_id, target_activity_index)
);
CREATE INDEX IF NOT EXISTS gps_eta_predictions_company_idx ON public.gps_eta_predictions (company_id, computed_at DESC);

CREATE TABLE IF NOT EXISTS public.gps_eta_late_alerts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    target_activity_index integer NOT NULL CHECK (target_activity_index >= 0),
    target_address text,
    target_deadline_at timestamptz,
    predicted_arrival_at timestamptz,
    margin_seconds integer,
    notification_count integer NOT NULL DEFAULT 1 CHECK (notification_count >= 1),
    last_notified_at timestamptz NOT NULL,
    last_emailed_at timestamptz,
    -- {tripNumber, truckPlate, targetTimeZone}
    details jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(details) = 'object'),
    status text NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'resolved')),
    resolved_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT gps_eta_late_alerts_target_unique UNIQUE (trip_id, truck_id, target_activity_index)
);
CREATE INDEX IF NOT EXISTS gps_eta_late_alerts_active_idx
    ON public.gps_eta_late_alerts (company_id, last_notified_at DESC) WHERE status = 'active';

DROP TRIGGER IF EXISTS gps_eta_predictions_touch ON public.gps_eta_predictions;
CREATE TRIGGER gps_eta_predictions_touch BEFORE UPDATE ON public.gps_eta_predictions
    FOR EACH ROW EXECUTE FUNCTION app.touch_updated_at();
DROP TRIGGER IF EXISTS gps_eta_late_alerts_touch ON public.gps_eta_late_alerts;
CREATE TRIGGER gps_eta_late_alerts_touch BEFORE UPDATE ON public.gps_eta_late_alerts
    FOR EACH ROW EXECUTE FUNCTION app.touch_updated_at();

ALTER TABLE public.gps_eta_predictions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.gps_eta_late_alerts ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS gps_eta_predictions_members ON public.gps_eta_predictions;
CREATE POLICY gps_eta_predictions_members ON public.gps_eta_predictions FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));
DROP POLICY IF EXISTS gps_eta_late_alerts_members ON public.gps_eta_late_alerts;
CREATE POLICY gps_eta_late_alerts_members ON public.gps_eta_late_alerts FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));

REVOKE ALL ON public.gps_eta_predictions, public.gps_eta_late_alerts FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.gps_eta_predictions, public.gps_eta_late_alerts TO authenticated;
GRANT ALL ON public.gps_eta_predictions, public.gps_eta_late_alerts TO service_role;

SELECT realtime.publish('public.gps_eta_late_alerts');
