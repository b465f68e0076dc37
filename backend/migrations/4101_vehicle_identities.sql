-- One record per physical vehicle that the company follows through its GPS logins. Each vehicle a
-- login sees is kept once (gps_provider_vehicles) and assigned to an identity
-- (vehicle_identity_assignments): the identity of the truck the vehicle is linked to, else the one
-- with the same VIN, else the one whose normalised plate is the vehicle's and no other identity's,
-- else a new one (marked for review when the plate was ambiguous). Office members read their
-- company's rows; only the two procedures below write them.

CREATE TABLE IF NOT EXISTS public.vehicle_identities (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    plate_key text,
    vin text,
    requires_review boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS vehicle_identities_plate_idx ON public.vehicle_identities (company_id, plate_key);
CREATE INDEX IF NOT EXISTS vehicle_identities_vin_idx ON public.vehicle_identities (company_id, vin);

CREATE TABLE IF NOT EXISTS public.gps_provider_vehicles (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    provider_account_id uuid NOT NULL REFERENCES public.gps_geofence_accounts (id) ON DELETE CASCADE,
    provider_vehicle_id text NOT NULL CHECK (length(provider_vehicle_id) BETWEEN 1 AND 200),
    provider_vehicle_name text CHECK (length(provider_vehicle_name) <= 200),
    registration_number text CHECK (length(registration_number) <= 100),
    vin text CHECK (length(vin) <= 100),
    device_type text CHECK (length(device_type) <= 100),
    last_seen_at timestamptz,
    raw_metadata jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (pg_column_size(raw_metadata) <= 4096),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT gps_provider_vehicles_login_vehicle_key UNIQUE (provider_account_id, provider_vehicle_id)
);

CREATE TABLE IF NOT EXISTS public.vehicle_identity_assignments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    vehicle_identity_id uuid NOT NULL REFERENCES public.vehicle_identities (id) ON DELETE CASCADE,
    provider_vehicle_uuid uuid NOT NULL UNIQUE REFERENCES public.gps_provider_vehicles (id) ON DELETE CASCADE,
    match_method text NOT NULL CHECK (match_method IN ('linked_truck', 'vin', 'plate', 'new')),
    is_primary boolean NOT NULL DEFAULT false,
    requires_review boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS vehicle_identity_assignments_identity_idx ON public.vehicle_identity_assignments (vehicle_identity_id);

SELECT app.install_row_triggers('public.vehicle_identities', fill_company => false);
SELECT app.install_row_triggers('public.gps_provider_vehicles', fill_company => false);
SELECT app.install_row_triggers('public.vehicle_identity_assignments', fill_company => false);

ALTER TABLE public.vehicle_identities ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.gps_provider_vehicles ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.vehicle_identity_assignments ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS vehicle_identities_read ON public.vehicle_identities;
CREATE POLICY vehicle_identities_read ON public.vehicle_identities FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member());
DROP POLICY IF EXISTS gps_provider_vehicles_read ON public.gps_provider_vehicles;
CREATE POLICY gps_provider_vehicles_read ON public.gps_provider_vehicles FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member());
DROP POLICY IF EXISTS vehicle_identity_assignments_read ON public.vehicle_identity_assignments;
CREATE POLICY vehicle_identity_assignments_read ON public.vehicle_identity_assignments FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member());

REVOKE ALL ON public.vehicle_identities, public.gps_provider_vehicles, public.vehicle_identity_assignments
    FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.vehicle_identities, public.gps_provider_vehicles, public.vehicle_identity_assignments TO authenticated;
GRANT ALL ON public.vehicle_identities, public.gps_provider_vehicles, public.vehicle_identity_assignments TO service_role;

-- A plate as the application compares plates: Cyrillic look-alikes to Latin, upper case, only
-- letters and digits kept; none when nothing remains.
CREATE OR REPLACE FUNCTION app.gps_plate_key(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT nullif(regexp_replace(translate(upper(coalesce(p_text, '')), 'АВСЕНКМОРТХУ', 'ABCEHKMOPTXY'), '[^A-Z0-9]', '', 'g'), '')
$$;
REVOKE ALL ON FUNCTION app.gps_plate_key(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.gps_plate_key(text) TO authenticated, service_role;

-- Records one vehicle that a login of the caller's company sees and answers its identity.
CREATE OR REPLACE FUNCTION public.sync_gps_provider_vehicle(
    p_provider_account_id text, p_provider_vehicle_id text, p_provider_vehicle_name text,
    p_registration_number text, p_vin text, p_device_type text, p_last_seen_at timestamptz, p_raw_metadata jsonb)
RETURNS TABLE (provider_vehicle_uuid text, vehicle_identity_id text, identity_scope text, assignment_id text,
               match_method text, is_primary boolean, requires_review boolean)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
#variable_conflict use_column
DECLARE
  v_company uuid := app.current_company_id();
  v_login uuid := app.gps_login_id_of(p_provider_account_id);
  v_vehicle_id text := btrim(coalesce(p_provider_vehicle_id, ''));
  v_vin text := nullif(upper(btrim(coalesce(p_vin, ''))), '');
  v_plate text := app.gps_plate_key(p_registration_number);
  v_row uuid;
  v_identity uuid;
  v_method text;
  v_review boolean := false;
  v_truck uuid;
  v_truck_identity uuid;
  v_candidates uuid[];
  v_assignment uuid;
BEGIN
  IF v_company IS NULL OR NOT app.is_office_member() OR v_login IS NULL
     OR NOT EXISTS (SELECT 1 FROM public.gps_geofence_accounts a WHERE a.id = v_login AND a.company_id = v_company) THEN
    RAISE EXCEPTION 'GPS login not found' USING ERRCODE = '42501';
  END IF;
  IF v_vehicle_id = '' OR length(v_vehicle_id) > 200 THEN
    RAISE EXCEPTION 'p_provider_vehicle_id must be 1 to 200 characters' USING ERRCODE = '22023';
  END IF;
  IF p_raw_metadata IS NOT NULL AND (jsonb_typeof(p_raw_metadata) <> 'object' OR pg_column_size(p_raw_metadata) > 4096) THEN
    RAISE EXCEPTION 'p_raw_metadata must be a JSON object of at most 4 kB' USING ERRCODE = '22023';
  END IF;

  INSERT INTO public.gps_provider_vehicles AS v (company_id, provider_account_id, provider_vehicle_id, provider_vehicle_name,
                                                 registration_number, vin, device_type, last_seen_at, raw_metadata)
  VALUES (v_company, v_login, v_vehicle_id, left(p_provider_vehicle_name, 200), left(p_registration_number, 100),
          left(v_vin, 100), left(p_device_type, 100), p_last_seen_at, coalesce(p_raw_metadata, '{}'::jsonb))
  ON CONFLICT (provider_account_id, provider_vehicle_id) DO UPDATE
    SET provider_vehicle_name = excluded.provider_vehicle_name, registration_number = excluded.registration_number,
        vin = excluded.vin, device_type = excluded.device_type,
        last_seen_at = coalesce(excluded.last_seen_at, v.last_seen_at), raw_metadata = excluded.raw_metadata
  RETURNING v.id INTO v_row;

  SELECT l.truck_id, t.vehicle_identity_id INTO v_truck, v_truck_identity
  FROM public.gps_truck_provider_links l
  JOIN public.trucks t ON t.id = l.truck_id AND t.company_id = v_company
  WHERE l.company_id = v_company AND l.is_active AND l.geofence_account_id = v_login AND l.provider_vehicle_id = v_vehicle_id
  LIMIT 1;

  IF v_truck_identity IS NOT NULL AND EXISTS (SELECT 1 FROM public.vehicle_identities i
                                              WHERE i.id = v_truck_identity AND i.company_id = v_company) THEN
    v_identity := v_truck_identity;
    v_method := 'linked_truck';
  END IF;
  IF v_identity IS NULL AND v_vin IS NOT NULL THEN
    SELECT i.id INTO v_identity FROM public.vehicle_identities i
    WHERE i.company_id = v_company AND i.vin = v_vin ORDER BY i.created_at LIMIT 1;
    IF v_identity IS NOT NULL THEN
      v_method := 'vin';
    END IF;
  END IF;
  IF v_identity IS NULL AND v_plate IS NOT NULL THEN
    SELECT array_agg(i.id) INTO v_candidates FROM public.vehicle_identities i
    WHERE i.company_id = v_company AND i.plate_key = v_plate;
    IF coalesce(cardinality(v_candidates), 0) = 1 THEN
      v_identity := v_candidates[1];
      v_method := 'plate';
    ELSIF coalesce(cardinality(v_candidates), 0) > 1 THEN
      v_review := true;
    END IF;
  END IF;
  IF v_identity IS NULL THEN
    INSERT INTO public.vehicle_identities (company_id, plate_key, vin, requires_review)
    VALUES (v_company, v_plate, v_vin, v_review) RETURNING id INTO v_identity;
    v_method := 'new';
  ELSE
    UPDATE public.vehicle_identities i SET vin = coalesce(i.vin, v_vin), plate_key = coalesce(i.plate_key, v_plate)
    WHERE i.id = v_identity;
  END IF;

  IF v_truck IS NOT NULL AND v_truck_identity IS NULL THEN
    UPDATE public.trucks t SET vehicle_identity_id = v_identity WHERE t.id = v_truck AND t.vehicle_identity_id IS NULL;
  END IF;

  INSERT INTO public.vehicle_identity_assignments AS a (company_id, vehicle_identity_id, provider_vehicle_uuid, match_method,
                                                        is_primary, requires_review)
  VALUES (v_company, v_identity, v_row, v_method,
          NOT EXISTS (SELECT 1 FROM public.vehicle_identity_assignments o
                      WHERE o.vehicle_identity_id = v_identity AND o.is_primary AND o.provider_vehicle_uuid <> v_row),
          v_review)
  ON CONFLICT (provider_vehicle_uuid) DO UPDATE
    SET vehicle_identity_id = excluded.vehicle_identity_id, match_method = excluded.match_method,
        is_primary = CASE WHEN a.vehicle_identity_id = excluded.vehicle_identity_id THEN a.is_primary ELSE excluded.is_primary END,
        requires_review = excluded.requires_review
  RETURNING a.id INTO v_assignment;

  RETURN QUERY
  SELECT v_row::text, v_identity::text, 'company'::text, v_assignment::text, v_method, a.is_primary, a.requires_review
  FROM public.vehicle_identity_assignments a WHERE a.id = v_assignment;
END
$$;
REVOKE ALL ON FUNCTION public.sync_gps_provider_vehicle(text, text, text, text, text, text, timestamptz, jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.sync_gps_provider_vehicle(text, text, text, text, text, text, timestamptz, jsonb)
    TO authenticated, service_role;

-- The identity of one vehicle of a login of the caller's company; none when it was never synced.
CREATE OR REPLACE FUNCTION public.resolve_gps_vehicle_identity(p_provider_account_id text, p_provider_vehicle_id text)
RETURNS text
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT a.vehicle_identity_id::text
  FROM public.gps_provider_vehicles v
  JOIN public.vehicle_identity_assignments a ON a.provider_vehicle_uuid = v.id
  WHERE v.provider_account_id = app.gps_login_id_of(p_provider_account_id)
    AND v.provider_vehicle_id = btrim(coalesce(p_provider_vehicle_id, ''))
  LIMIT 1
$$;
REVOKE ALL ON FUNCTION public.resolve_gps_vehicle_identity(text, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.resolve_gps_vehicle_identity(text, text) TO authenticated, service_role;
