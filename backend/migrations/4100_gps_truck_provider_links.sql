-- Which vehicle of which stored GPS login is which fleet truck. provider_account_id keeps the text
-- the application sent (a login id, or an older compound text with the id among "|"-separated
-- parts); geofence_account_id is the login it names, filled from that text, so a removed login
-- leaves the link without its login instead of removing it. Office members read and write their
-- company's links to their company's trucks and logins; nobody deletes a link (it is switched
-- off). At most one active link per truck and per login's vehicle.

CREATE TABLE IF NOT EXISTS public.gps_truck_provider_links (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    provider_account_id text NOT NULL CHECK (length(provider_account_id) BETWEEN 1 AND 500),
    geofence_account_id uuid REFERENCES public.gps_geofence_accounts (id) ON DELETE SET NULL,
    provider_vehicle_id text NOT NULL CHECK (length(provider_vehicle_id) BETWEEN 1 AND 200),
    provider_vehicle_name text CHECK (length(provider_vehicle_name) <= 200),
    is_active boolean NOT NULL DEFAULT true,
    created_by uuid,
    updated_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS gps_truck_provider_links_company_idx
    ON public.gps_truck_provider_links (company_id, created_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS gps_truck_provider_links_active_truck_key
    ON public.gps_truck_provider_links (truck_id) WHERE is_active;
CREATE UNIQUE INDEX IF NOT EXISTS gps_truck_provider_links_active_vehicle_key
    ON public.gps_truck_provider_links (company_id, coalesce(geofence_account_id::text, provider_account_id), provider_vehicle_id)
    WHERE is_active;

-- The first login id in a provider_account_id text: the whole trimmed text, else the first
-- trimmed "|"-separated part of the UUID form; none when no part is one.
CREATE OR REPLACE FUNCTION app.gps_login_id_of(p_text text) RETURNS uuid
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT part::uuid
  FROM unnest(array_prepend(btrim(coalesce(p_text, '')), string_to_array(coalesce(p_text, ''), '|')))
       WITH ORDINALITY AS parts(raw, position),
       LATERAL (SELECT btrim(raw) AS part) trimmed
  WHERE part ~ '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$'
  ORDER BY position
  LIMIT 1
$$;
REVOKE ALL ON FUNCTION app.gps_login_id_of(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.gps_login_id_of(text) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION app.is_company_gps_login(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.gps_geofence_accounts a WHERE a.id = target AND a.company_id = app.current_company_id())
$$;
REVOKE ALL ON FUNCTION app.is_company_gps_login(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_gps_login(uuid) TO authenticated, service_role;

-- The login follows provider_account_id when that changes; the writer is the caller whatever the
-- request said (service calls keep what they wrote).
CREATE OR REPLACE FUNCTION app.fill_gps_truck_provider_link() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF TG_OP = 'INSERT' OR NEW.provider_account_id IS DISTINCT FROM OLD.provider_account_id THEN
    NEW.geofence_account_id := app.gps_login_id_of(NEW.provider_account_id);
  END IF;
  IF auth.uid() IS NOT NULL THEN
    NEW.updated_by := auth.uid();
    IF TG_OP = 'INSERT' THEN
      NEW.created_by := auth.uid();
    ELSE
      NEW.created_by := OLD.created_by;
    END IF;
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.fill_gps_truck_provider_link() FROM PUBLIC;

DROP TRIGGER IF EXISTS gps_truck_provider_links_fill ON public.gps_truck_provider_links;
CREATE TRIGGER gps_truck_provider_links_fill BEFORE INSERT OR UPDATE ON public.gps_truck_provider_links
    FOR EACH ROW EXECUTE FUNCTION app.fill_gps_truck_provider_link();
SELECT app.install_row_triggers('public.gps_truck_provider_links');

ALTER TABLE public.gps_truck_provider_links ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS gps_truck_provider_links_read ON public.gps_truck_provider_links;
CREATE POLICY gps_truck_provider_links_read ON public.gps_truck_provider_links FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member());
DROP POLICY IF EXISTS gps_truck_provider_links_insert ON public.gps_truck_provider_links;
CREATE POLICY gps_truck_provider_links_insert ON public.gps_truck_provider_links FOR INSERT TO authenticated
    WITH CHECK (company_id = app.current_company_id() AND app.is_office_member() AND app.is_company_truck(truck_id)
                AND app.is_company_gps_login(geofence_account_id));
-- A link whose login was removed may still be switched off.
DROP POLICY IF EXISTS gps_truck_provider_links_update ON public.gps_truck_provider_links;
CREATE POLICY gps_truck_provider_links_update ON public.gps_truck_provider_links FOR UPDATE TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member())
    WITH CHECK (company_id = app.current_company_id() AND app.is_office_member() AND app.is_company_truck(truck_id)
                AND (app.is_company_gps_login(geofence_account_id) OR (geofence_account_id IS NULL AND NOT is_active)));

REVOKE ALL ON public.gps_truck_provider_links FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE ON public.gps_truck_provider_links TO authenticated;
GRANT ALL ON public.gps_truck_provider_links TO service_role;
