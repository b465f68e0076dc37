-- Work orders (internally: trips). One row per work order, its stops, goods, pricing and
-- notification settings as jsonb that the server stores as written and never rewrites. The id
-- is chosen by the client, so that an insert whose answer was lost can be recognised on retry.
--
-- Envelope columns hold client-side encrypted text (the three prices too, which is why they are
-- text): they are never searched, sorted or compared on the server.
-- truck_plate_dashboard_key is the plain, normalised plate key that the client writes beside the
-- encrypted plate, so that a vehicle can be matched to its work order without decrypting rows.

CREATE TABLE IF NOT EXISTS public.trips (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_number text NOT NULL,
    customer_id uuid REFERENCES public.customers (id) ON DELETE SET NULL,
    customer_name text,                      -- envelope
    is_forwarder boolean NOT NULL DEFAULT false,
    supplier_id uuid REFERENCES public.customers (id) ON DELETE SET NULL,
    supplier_contractor_id uuid REFERENCES public.customer_contractors (id) ON DELETE SET NULL,
    supplier_name text,
    supplier_order_number text,
    supplier_payment_term_days integer,
    supplier_contractor_name text,           -- envelope
    supplier_contractor_phone text,          -- envelope
    supplier_contractor_email text,          -- envelope
    supplier_price text,                     -- envelope
    client_price text,                       -- envelope
    client_payment_term_days integer,
    forwarder_profit text,                   -- envelope
    contractor_id uuid REFERENCES public.customer_contractors (id) ON DELETE SET NULL,
    contractor_name text,                    -- envelope
    contractor_phone text,                   -- envelope
    contractor_email text,                   -- envelope
    vehicle_identity_id uuid,
    trailer_vehicle_identity_id uuid,
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    truck_plate_number text NOT NULL DEFAULT '',  -- envelope
    trailer_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    trailer_plate_number text,               -- envelope
    driver_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    driver_name text,                        -- envelope
    driver_phone text,                       -- envelope
    activities jsonb NOT NULL DEFAULT '[]'::jsonb,
    activity_form_rows jsonb,
    pricing_configuration jsonb,
    status text NOT NULL DEFAULT 'active',
    total_distance double precision,
    total_duration bigint,
    additional_comments text,                -- envelope
    goods jsonb,
    payment_term_days integer,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    tags text[] NOT NULL DEFAULT '{}',
    assigned_users text[] NOT NULL DEFAULT '{}',
    estimated_completion timestamptz,
    created_by uuid,
    last_modified_by uuid,
    pdf_url text,
    driver_brief_bg_url text,
    driver_brief_en_url text,
    driver_brief_generated_at timestamptz,
    driver_brief_source_updated_at timestamptz,
    fuel_start double precision,
    fuel_end double precision,
    fuel_consumed double precision,
    fuel_cost double precision,
    driver_earnings double precision,
    planned_route_polyline jsonb,
    dispatcher_route_polyline jsonb,
    dispatcher_route_version_id text,
    actual_route_polyline jsonb,
    route_deviation_km double precision,
    actual_distance double precision,
    actual_distance_captured_at timestamptz,
    actual_distance_source text,
    arrival_geofence_settings jsonb,
    predictive_eta_settings jsonb,
    truck_plate_dashboard_key text,
    CONSTRAINT trips_company_trip_number_unique UNIQUE (company_id, trip_number)
);

-- One index per read shape: the newest-first list and its pages, the window reads in id order,
-- the active work orders with a truck, the active work order of a plate, and the month's numbers.
CREATE INDEX IF NOT EXISTS trips_company_created_idx ON public.trips (company_id, created_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS trips_company_id_idx ON public.trips (company_id, id);
CREATE INDEX IF NOT EXISTS trips_company_active_truck_idx ON public.trips (company_id, id DESC)
    WHERE truck_id IS NOT NULL AND status IN ('active', 'in_progress');
CREATE INDEX IF NOT EXISTS trips_company_plate_key_idx ON public.trips (company_id, truck_plate_dashboard_key, created_at DESC)
    WHERE status IN ('active', 'in_progress');
CREATE INDEX IF NOT EXISTS trips_company_number_pattern_idx ON public.trips (company_id, trip_number text_pattern_ops);

-- Whether every row a work order points at belongs to the company. SECURITY DEFINER so that the
-- check does not depend on the policies of those tables being evaluated inside this one.
CREATE OR REPLACE FUNCTION app.trip_references_company_rows(
    company uuid, customer uuid, supplier uuid, supplier_contact uuid, contact uuid,
    truck uuid, trailer uuid, driver uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT (customer IS NULL OR EXISTS (SELECT 1 FROM public.customers c WHERE c.id = customer AND c.company_id = company))
     AND (supplier IS NULL OR EXISTS (SELECT 1 FROM public.customers c WHERE c.id = supplier AND c.company_id = company))
     AND (supplier_contact IS NULL OR EXISTS (SELECT 1 FROM public.customer_contractors c
                                              WHERE c.id = supplier_contact AND c.company_id = company))
     AND (contact IS NULL OR EXISTS (SELECT 1 FROM public.customer_contractors c WHERE c.id = contact AND c.company_id = company))
     AND (truck IS NULL OR EXISTS (SELECT 1 FROM public.trucks t WHERE t.id = truck AND t.company_id = company))
     AND (trailer IS NULL OR EXISTS (SELECT 1 FROM public.trucks t WHERE t.id = trailer AND t.company_id = company))
     AND (driver IS NULL OR EXISTS (SELECT 1 FROM public.workers w WHERE w.id = driver AND w.company_id = company))
$$;
REVOKE ALL ON FUNCTION app.trip_references_company_rows(uuid, uuid, uuid, uuid, uuid, uuid, uuid, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.trip_references_company_rows(uuid, uuid, uuid, uuid, uuid, uuid, uuid, uuid)
    TO authenticated, service_role;

-- Who created and last changed a work order is the caller, whatever the client wrote; and a
-- notification sender may only be set to the caller (another member's Gmail must not be used in
-- their name). An unchanged sender passes, so that anyone may save a colleague's work order.
CREATE OR REPLACE FUNCTION app.stamp_trip_authors() RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  caller uuid := auth.uid();
  settings text;
  sender text;
BEGIN
  IF caller IS NULL THEN
    RETURN NEW;   -- the service role seeds and repairs rows as written
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.created_by := caller;
  ELSE
    NEW.created_by := OLD.created_by;
  END IF;
  NEW.last_modified_by := caller;
  FOREACH settings IN ARRAY ARRAY['arrival_geofence_settings', 'predictive_eta_settings'] LOOP
    sender := CASE settings WHEN 'arrival_geofence_settings' THEN NEW.arrival_geofence_settings
                            ELSE NEW.predictive_eta_settings END ->> 'emailSenderUserId';
    IF sender IS NULL OR sender = '' OR sender = caller::text THEN
      CONTINUE;
    END IF;
    IF TG_OP = 'UPDATE' AND sender IS NOT DISTINCT FROM
       (CASE settings WHEN 'arrival_geofence_settings' THEN OLD.arrival_geofence_settings
                      ELSE OLD.predictive_eta_settings END ->> 'emailSenderUserId') THEN
      CONTINUE;
    END IF;
    RAISE EXCEPTION 'The e-mail sender of % must be the signed-in user', settings USING ERRCODE = '42501';
  END LOOP;
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS trips_authors ON public.trips;
CREATE TRIGGER trips_authors BEFORE INSERT OR UPDATE ON public.trips
    FOR EACH ROW EXECUTE FUNCTION app.stamp_trip_authors();

SELECT app.install_row_triggers('public.trips');

ALTER TABLE public.trips ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS trips_company ON public.trips;
CREATE POLICY trips_company ON public.trips FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id())
                AND app.trip_references_company_rows(company_id, customer_id, supplier_id, supplier_contractor_id,
                                                     contractor_id, truck_id, trailer_id, driver_id));

-- The relation of the dashboard and window reads. Through it a client may only fill in the plate
-- key of rows written before the key existed; every other write goes to trips.
CREATE OR REPLACE VIEW public.trips_dashboard WITH (security_invoker = true) AS
    SELECT * FROM public.trips;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.trips_dashboard FROM anon, authenticated;
GRANT UPDATE (truck_plate_dashboard_key) ON public.trips_dashboard TO authenticated;

SELECT realtime.publish('public.trips');
