-- The drivers, trailers, trucks and truck-trailer-driver combinations remembered per customer
-- (carrier customers), with their usage counts and one default per customer.
--
-- Each row belongs to a customer of the caller's company; the company is filled from the caller
-- when a write leaves it out. At most one row per customer is the default (a racing second default
-- change fails instead of leaving two). Trailers and trucks are unique per customer on their plate
-- key, combinations on their truck and trailer plate keys, so that two concurrent recordings of one
-- plate cannot insert two rows: the second insert fails. Drivers keep the client's revision check.

-- The comparison key of a plate, equal to the client's normalizePlateNumber: Cyrillic letters that
-- look like Latin plate letters become those letters, the text is upper-cased, and blanks (Unicode
-- ones included), hyphens, dots and the byte-order mark are dropped.
CREATE OR REPLACE FUNCTION app.plate_key(plate text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT pg_catalog.regexp_replace(
           pg_catalog.upper(pg_catalog.translate(plate,
             'АаВвСсЕеНнКкМмОоРрТтХхУу',
             'AABBCCEEHHKKMMOOPPTTXXYY')),
           '[\s\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF.-]', '', 'g')
$$;
GRANT EXECUTE ON FUNCTION app.plate_key(text) TO authenticated, service_role;

CREATE TABLE IF NOT EXISTS public.customer_drivers (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    driver_id text,
    name text NOT NULL,
    phone text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    is_default boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customer_drivers_customer_idx
    ON public.customer_drivers (customer_id, usage_count DESC, last_used_at DESC);
CREATE INDEX IF NOT EXISTS customer_drivers_company_idx
    ON public.customer_drivers (company_id, usage_count DESC, last_used_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS customer_drivers_one_default
    ON public.customer_drivers (customer_id) WHERE is_default;

CREATE TABLE IF NOT EXISTS public.customer_trailers (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trailer_id text,
    plate_number text NOT NULL,
    trailer_type text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    is_default boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customer_trailers_customer_idx
    ON public.customer_trailers (customer_id, usage_count DESC, last_used_at DESC);
CREATE INDEX IF NOT EXISTS customer_trailers_company_idx
    ON public.customer_trailers (company_id, usage_count DESC, last_used_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS customer_trailers_one_default
    ON public.customer_trailers (customer_id) WHERE is_default;
CREATE UNIQUE INDEX IF NOT EXISTS customer_trailers_customer_plate_key
    ON public.customer_trailers (customer_id, app.plate_key(plate_number));

CREATE TABLE IF NOT EXISTS public.customer_trucks (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id text,
    plate_number text NOT NULL,
    make text,
    model text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    is_default boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customer_trucks_customer_idx
    ON public.customer_trucks (customer_id, usage_count DESC, last_used_at DESC);
CREATE INDEX IF NOT EXISTS customer_trucks_company_idx
    ON public.customer_trucks (company_id, usage_count DESC, last_used_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS customer_trucks_one_default
    ON public.customer_trucks (customer_id) WHERE is_default;
CREATE UNIQUE INDEX IF NOT EXISTS customer_trucks_customer_plate_key
    ON public.customer_trucks (customer_id, app.plate_key(plate_number));

CREATE TABLE IF NOT EXISTS public.customer_vehicles (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id text,
    truck_plate_number text NOT NULL,
    trailer_id text,
    trailer_plate_number text,
    driver_id text,
    driver_name text,
    driver_phone text,
    -- The fleet's vehicle identities of the truck and trailer, as plain text.
    truck_vehicle_identity_id text,
    trailer_vehicle_identity_id text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    is_default boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS customer_vehicles_customer_idx
    ON public.customer_vehicles (customer_id, usage_count DESC, last_used_at DESC);
CREATE UNIQUE INDEX IF NOT EXISTS customer_vehicles_one_default
    ON public.customer_vehicles (customer_id) WHERE is_default;
CREATE UNIQUE INDEX IF NOT EXISTS customer_vehicles_customer_plates_key
    ON public.customer_vehicles (customer_id, app.plate_key(truck_plate_number),
                                 coalesce(app.plate_key(trailer_plate_number), ''));

SELECT app.install_row_triggers('public.customer_drivers');
SELECT app.install_row_triggers('public.customer_trailers');
SELECT app.install_row_triggers('public.customer_trucks');
SELECT app.install_row_triggers('public.customer_vehicles');

ALTER TABLE public.customer_drivers ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_trailers ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_trucks ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.customer_vehicles ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS customer_drivers_company ON public.customer_drivers;
CREATE POLICY customer_drivers_company ON public.customer_drivers FOR ALL TO authenticated
    USING (company_id = app.current_company_id() AND app.is_company_customer(customer_id))
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_customer(customer_id));
DROP POLICY IF EXISTS customer_trailers_company ON public.customer_trailers;
CREATE POLICY customer_trailers_company ON public.customer_trailers FOR ALL TO authenticated
    USING (company_id = app.current_company_id() AND app.is_company_customer(customer_id))
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_customer(customer_id));
DROP POLICY IF EXISTS customer_trucks_company ON public.customer_trucks;
CREATE POLICY customer_trucks_company ON public.customer_trucks FOR ALL TO authenticated
    USING (company_id = app.current_company_id() AND app.is_company_customer(customer_id))
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_customer(customer_id));
DROP POLICY IF EXISTS customer_vehicles_company ON public.customer_vehicles;
CREATE POLICY customer_vehicles_company ON public.customer_vehicles FOR ALL TO authenticated
    USING (company_id = app.current_company_id() AND app.is_company_customer(customer_id))
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_customer(customer_id));

