-- Fuel prices per country: a company's own rows and shared ones (company_id null) that every
-- member reads. Members only read here; the fuel-price screens add their writes later.

CREATE TABLE IF NOT EXISTS public.fuel_prices (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid REFERENCES public.companies (id) ON DELETE CASCADE,
    region text NOT NULL DEFAULT '',
    country_code text NOT NULL CHECK (country_code ~ '^[A-Z]{2}$'),
    price_per_liter double precision NOT NULL CHECK (price_per_liter >= 0),
    currency text NOT NULL DEFAULT 'EUR',
    fuel_type text NOT NULL DEFAULT 'diesel' CHECK (fuel_type IN ('diesel', 'petrol', 'lpg', 'electric')),
    effective_date timestamptz NOT NULL DEFAULT now(),
    source text,
    notes text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS fuel_prices_lookup_idx ON public.fuel_prices (country_code, fuel_type, effective_date DESC);
CREATE INDEX IF NOT EXISTS fuel_prices_company_idx ON public.fuel_prices (company_id);

SELECT app.install_row_triggers('public.fuel_prices'::regclass, fill_company => false);
ALTER TABLE public.fuel_prices ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS fuel_prices_read ON public.fuel_prices;
CREATE POLICY fuel_prices_read ON public.fuel_prices FOR SELECT TO authenticated
    USING (company_id IS NULL OR company_id = (SELECT app.current_company_id()));
REVOKE ALL ON public.fuel_prices FROM anon, authenticated;
GRANT SELECT ON public.fuel_prices TO authenticated;
GRANT ALL ON public.fuel_prices TO service_role;
