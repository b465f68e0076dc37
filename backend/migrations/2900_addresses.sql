-- The company's address book of loading and unloading places, and per customer and stop kind
-- the work orders in which each place was used.

CREATE TABLE IF NOT EXISTS public.addresses (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    -- Filled from the caller's company when the client sends none; a caller without a company is
    -- refused by the NOT NULL.
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    company_name text NOT NULL DEFAULT '',
    preferred_loading_time text,
    preferred_loading_time_type text,
    preferred_loading_slot_end_time text,
    address text NOT NULL,
    lat double precision,
    lng double precision,
    place_id text,
    last_used_comment text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
-- The learning pass matches a stop by exact company name and address text.
CREATE INDEX IF NOT EXISTS addresses_company_name_address_idx ON public.addresses (company_id, company_name, address);
CREATE INDEX IF NOT EXISTS addresses_company_last_used_idx ON public.addresses (company_id, last_used_at DESC);

CREATE TABLE IF NOT EXISTS public.address_customer_usages (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    address_id uuid NOT NULL REFERENCES public.addresses (id) ON DELETE CASCADE,
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    activity_type text NOT NULL,
    trip_id text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    -- Two learning passes of one work order that meet the same place may both try to insert: the
    -- second insert fails instead of counting the work order twice.
    CONSTRAINT address_customer_usages_once_per_trip
        UNIQUE NULLS NOT DISTINCT (address_id, customer_id, activity_type, trip_id)
);
CREATE INDEX IF NOT EXISTS address_customer_usages_customer_idx ON public.address_customer_usages (customer_id);

-- Whether the address-book entry is one of the caller's company. SECURITY DEFINER so that the
-- usage policy does not depend on the addresses policy being evaluated inside it.
CREATE OR REPLACE FUNCTION app.is_company_address(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.addresses a
                 WHERE a.id = target AND a.company_id = app.current_company_id())
$$;
REVOKE ALL ON FUNCTION app.is_company_address(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_address(uuid) TO authenticated, service_role;

SELECT app.install_row_triggers('public.addresses');

ALTER TABLE public.addresses ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.address_customer_usages ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS addresses_company ON public.addresses;
CREATE POLICY addresses_company ON public.addresses FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id()));
DROP POLICY IF EXISTS address_customer_usages_company ON public.address_customer_usages;
CREATE POLICY address_customer_usages_company ON public.address_customer_usages FOR ALL TO authenticated
    USING (app.is_company_address(address_id) AND app.is_company_customer(customer_id))
    WITH CHECK (app.is_company_address(address_id) AND app.is_company_customer(customer_id));

SELECT realtime.publish('public.addresses');

-- The address book's list: at most p_limit entries of the caller's company (row-level security
-- applies, the function runs as the caller), most used first, then most recently used. The usage
-- count is the number of work orders in which the entry was used for a customer, at least 1.
CREATE OR REPLACE FUNCTION public.get_addresses_with_usage_count(p_limit integer)
RETURNS SETOF public.addresses
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT a.id, a.company_id, a.company_name, a.preferred_loading_time, a.preferred_loading_time_type,
         a.preferred_loading_slot_end_time, a.address, a.lat, a.lng, a.place_id, a.last_used_comment,
         greatest(1, coalesce(u.trips, 0))::integer AS usage_count,
         a.last_used_at, a.created_at, a.updated_at
  FROM public.addresses a
  LEFT JOIN LATERAL (SELECT count(DISTINCT x.trip_id) AS trips
                     FROM public.address_customer_usages x
                     WHERE x.address_id = a.id) u ON true
  ORDER BY greatest(1, coalesce(u.trips, 0)) DESC, a.last_used_at DESC, a.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.get_addresses_with_usage_count(integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_addresses_with_usage_count(integer) TO authenticated, service_role;
