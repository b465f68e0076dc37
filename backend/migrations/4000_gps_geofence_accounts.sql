-- The company's accounts at the GPS providers that the server itself signs in to (the Eurowag
-- relay now; the geofence monitor and the tachograph sync later). The password and the Customer
-- API key are kept only sealed to the server's key: nobody selects them, only the server's own
-- code opens them. Office members see the eight plain columns of their company's rows; no client
-- writes a row (the account connection function of the server is the only writer).

CREATE TABLE IF NOT EXISTS public.gps_geofence_accounts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    provider text NOT NULL CHECK (provider IN ('range_gps', 'advance_gps', 'eurowag')),
    label text NOT NULL CHECK (length(label) BETWEEN 1 AND 200),
    username text NOT NULL CHECK (length(username) BETWEEN 1 AND 200),
    is_active boolean NOT NULL DEFAULT true,
    password_sealed text,
    api_key_sealed text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS gps_geofence_accounts_company_idx ON public.gps_geofence_accounts (company_id, provider);

DROP TRIGGER IF EXISTS gps_geofence_accounts_touch ON public.gps_geofence_accounts;
CREATE TRIGGER gps_geofence_accounts_touch BEFORE UPDATE ON public.gps_geofence_accounts
    FOR EACH ROW EXECUTE FUNCTION app.touch_updated_at();

ALTER TABLE public.gps_geofence_accounts ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS gps_geofence_accounts_members ON public.gps_geofence_accounts;
CREATE POLICY gps_geofence_accounts_members ON public.gps_geofence_accounts FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.current_member_role() IN ('owner', 'admin', 'member'));

REVOKE ALL ON public.gps_geofence_accounts FROM PUBLIC, anon, authenticated;
GRANT SELECT (id, company_id, provider, label, username, is_active, created_at, updated_at)
    ON public.gps_geofence_accounts TO authenticated;
GRANT ALL ON public.gps_geofence_accounts TO service_role;
