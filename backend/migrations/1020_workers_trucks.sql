-- Workers (drivers and office staff) and vehicles (trucks and trailers). Columns named in the
-- comments as envelopes hold client-side encrypted text and are never searched on the server.

CREATE TABLE IF NOT EXISTS public.trucks (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    vehicle_identity_id uuid,
    plate_number text NOT NULL,
    make text,            -- envelope
    model text,           -- envelope
    vin text,             -- envelope
    engine_number text,   -- envelope
    year integer,
    vehicle_type text,
    worker_id uuid,
    worker_name text,
    trailer_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    trailer_plate_number text,
    mileage double precision,
    emission_class text,
    axle_count text,
    height_cm integer,
    length_cm integer,
    width_cm integer,
    height_above_front_axle_cm integer,
    max_axle_load_kg integer,
    empty_weight_kg integer,
    total_permitted_weight_kg integer,
    technically_permitted_weight_kg integer,
    vehicle_profile text,
    last_odometer double precision,
    next_service_km double precision,
    last_service_date timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT trucks_company_plate_number_key UNIQUE (company_id, plate_number)
);

CREATE TABLE IF NOT EXISTS public.workers (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL,
    job_title text,       -- envelope
    email text,           -- envelope
    phone text,           -- envelope
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    is_active boolean NOT NULL DEFAULT true,
    per_km_rate numeric,
    per_trip_rate numeric,
    per_day_rate numeric,
    user_id uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    driver_account_email text,
    driver_invited_at timestamptz,
    driver_invite_expires_at timestamptz,
    driver_invited_by uuid,
    driver_linked_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'trucks_worker_id_fkey') THEN
    ALTER TABLE public.trucks ADD CONSTRAINT trucks_worker_id_fkey FOREIGN KEY (worker_id)
        REFERENCES public.workers (id) ON DELETE SET NULL;
  END IF;
END
$$;

CREATE INDEX IF NOT EXISTS trucks_company_idx ON public.trucks (company_id, created_at DESC);
CREATE INDEX IF NOT EXISTS workers_company_idx ON public.workers (company_id, created_at DESC);

SELECT app.install_row_triggers('public.trucks');
SELECT app.install_row_triggers('public.workers');

ALTER TABLE public.trucks ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.workers ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS trucks_company ON public.trucks;
CREATE POLICY trucks_company ON public.trucks FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id());
DROP POLICY IF EXISTS workers_company ON public.workers;
CREATE POLICY workers_company ON public.workers FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id());

SELECT realtime.publish('public.trucks');
SELECT realtime.publish('public.workers');
