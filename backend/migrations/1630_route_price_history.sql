-- The agreed price of a route per counterparty and role ("supplier": the party that orders and
-- pays; "carrier": the party that carries a forwarded order and is paid). Read back as price
-- suggestions while a dispatcher enters a similar route.

CREATE TABLE IF NOT EXISTS public.route_price_history (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    customer_id uuid NOT NULL REFERENCES public.customers (id) ON DELETE CASCADE,
    counterparty_role text NOT NULL DEFAULT 'supplier' CHECK (counterparty_role IN ('supplier', 'carrier')),
    origin_address text NOT NULL,
    destination_address text NOT NULL,
    route_addresses text[] NOT NULL DEFAULT '{}',
    price double precision NOT NULL DEFAULT 0,
    currency text NOT NULL DEFAULT 'EUR',
    pricing_type text NOT NULL DEFAULT 'rateBased' CHECK (pricing_type IN ('rateBased', 'kilometerBased')),
    price_per_km double precision,
    total_kilometers double precision,
    user_id uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS route_price_history_counterparty_idx
    ON public.route_price_history (company_id, customer_id, counterparty_role, updated_at DESC);

-- The recorder is the caller, whatever the client wrote.
CREATE OR REPLACE FUNCTION app.stamp_route_price_user() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF auth.uid() IS NOT NULL THEN
    NEW.user_id := auth.uid();
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS route_price_history_user ON public.route_price_history;
CREATE TRIGGER route_price_history_user BEFORE INSERT OR UPDATE ON public.route_price_history
    FOR EACH ROW EXECUTE FUNCTION app.stamp_route_price_user();

SELECT app.install_row_triggers('public.route_price_history');

ALTER TABLE public.route_price_history ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS route_price_history_company ON public.route_price_history;
CREATE POLICY route_price_history_company ON public.route_price_history FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_company_customer(customer_id));
