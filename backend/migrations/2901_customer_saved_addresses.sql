-- The places each customer's work orders stopped at, one row per customer and exact address
-- text, kept by a trigger on the work orders. The application only reads it.

CREATE TABLE IF NOT EXISTS public.customer_saved_addresses (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    address text NOT NULL,
    lat double precision,
    lng double precision,
    place_id text,
    location_company_name text,
    usage_count integer NOT NULL DEFAULT 1,
    last_used_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    CONSTRAINT customer_saved_addresses_customer_address_key UNIQUE (customer_id, address)
);
CREATE INDEX IF NOT EXISTS customer_saved_addresses_company_idx
    ON public.customer_saved_addresses (company_id, usage_count DESC, last_used_at DESC);
CREATE INDEX IF NOT EXISTS trips_customer_idx ON public.trips (customer_id);

ALTER TABLE public.customer_saved_addresses ENABLE ROW LEVEL SECURITY;
-- Read only: no policy lets a caller write; the trigger below writes as the table's owner.
DROP POLICY IF EXISTS customer_saved_addresses_read ON public.customer_saved_addresses;
CREATE POLICY customer_saved_addresses_read ON public.customer_saved_addresses FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_company_customer(customer_id));

-- Rebuilds one customer's rows from all of that customer's work orders: per exact address text,
-- the number of work orders, the latest use, and the company name and position of the latest
-- stop that had them. Stops without an address text are not places.
CREATE OR REPLACE FUNCTION app.refresh_customer_saved_addresses(p_customer uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  owner uuid;
BEGIN
  IF p_customer IS NULL THEN
    RETURN;
  END IF;
  SELECT c.company_id INTO owner FROM public.customers c WHERE c.id = p_customer;
  IF owner IS NULL THEN
    RETURN;
  END IF;

  WITH stops AS (
    SELECT t.id AS trip_id, t.updated_at AS used_at, a.stop, a.position
    FROM public.trips t
    CROSS JOIN LATERAL jsonb_array_elements(CASE WHEN jsonb_typeof(t.activities) = 'array' THEN t.activities
                                                 ELSE '[]'::jsonb END) WITH ORDINALITY AS a(stop, position)
    WHERE t.customer_id = p_customer
  ), places AS (
    SELECT s.stop ->> 'address' AS address,
           (array_agg(s.stop -> 'lat' ORDER BY s.used_at DESC, s.position DESC)
              FILTER (WHERE jsonb_typeof(s.stop -> 'lat') = 'number' AND jsonb_typeof(s.stop -> 'lng') = 'number'))[1]
             #>> '{}' AS lat,
           (array_agg(s.stop -> 'lng' ORDER BY s.used_at DESC, s.position DESC)
              FILTER (WHERE jsonb_typeof(s.stop -> 'lat') = 'number' AND jsonb_typeof(s.stop -> 'lng') = 'number'))[1]
             #>> '{}' AS lng,
           (array_agg(s.stop ->> 'company_name' ORDER BY s.used_at DESC, s.position DESC)
              FILTER (WHERE coalesce(btrim(s.stop ->> 'company_name'), '') <> ''))[1] AS location_company_name,
           count(DISTINCT s.trip_id)::integer AS usage_count,
           max(s.used_at) AS last_used_at
    FROM stops s
    WHERE jsonb_typeof(s.stop) = 'object' AND coalesce(btrim(s.stop ->> 'address'), '') <> ''
    GROUP BY s.stop ->> 'address'
  ), gone AS (
    DELETE FROM public.customer_saved_addresses x
    WHERE x.customer_id = p_customer
      AND NOT EXISTS (SELECT 1 FROM places p WHERE p.address = x.address)
  )
  INSERT INTO public.customer_saved_addresses AS x
      (customer_id, company_id, address, lat, lng, location_company_name, usage_count, last_used_at)
  SELECT p_customer, owner, p.address, p.lat::double precision, p.lng::double precision, p.location_company_name,
         p.usage_count, p.last_used_at
  FROM places p
  ON CONFLICT (customer_id, address) DO UPDATE
  SET company_id = EXCLUDED.company_id,
      lat = EXCLUDED.lat,
      lng = EXCLUDED.lng,
      location_company_name = EXCLUDED.location_company_name,
      usage_count = EXCLUDED.usage_count,
      last_used_at = EXCLUDED.last_used_at,
      updated_at = now()
  WHERE (x.company_id, x.lat, x.lng, x.location_company_name, x.usage_count, x.last_used_at)
        IS DISTINCT FROM (EXCLUDED.company_id, EXCLUDED.lat, EXCLUDED.lng, EXCLUDED.location_company_name,
                          EXCLUDED.usage_count, EXCLUDED.last_used_at);
END
$$;
REVOKE ALL ON FUNCTION app.refresh_customer_saved_addresses(uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.trips_refresh_customer_saved_addresses() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    PERFORM app.refresh_customer_saved_addresses(OLD.customer_id);
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND (TG_OP = 'INSERT' OR NEW.customer_id IS DISTINCT FROM OLD.customer_id) THEN
    PERFORM app.refresh_customer_saved_addresses(NEW.customer_id);
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.trips_refresh_customer_saved_addresses() FROM PUBLIC;

DROP TRIGGER IF EXISTS trips_customer_saved_addresses ON public.trips;
CREATE TRIGGER trips_customer_saved_addresses
    AFTER INSERT OR DELETE OR UPDATE OF activities, customer_id ON public.trips
    FOR EACH ROW EXECUTE FUNCTION app.trips_refresh_customer_saved_addresses();
