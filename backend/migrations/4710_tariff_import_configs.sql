-- The tariff configuration of a company that bills shippers under their own tariff tables: which
-- customer record is the shipper and which address-book rows are its loading plants. Only seed
-- or admin SQL writes these rows; office members of the company read them, drivers do not. The
-- enabled row is also the server's gate of every tariff procedure (app.require_tariff_access).

CREATE TABLE IF NOT EXISTS public.baumit_import_config (
    company_id uuid PRIMARY KEY REFERENCES public.companies (id) ON DELETE CASCADE,
    enabled boolean NOT NULL DEFAULT false,
    elin_pelin_address_id uuid REFERENCES public.addresses (id) ON DELETE SET NULL,
    yambol_address_id uuid REFERENCES public.addresses (id) ON DELETE SET NULL,
    baumit_customer_id uuid REFERENCES public.customers (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.austroterm_import_config (
    company_id uuid PRIMARY KEY REFERENCES public.companies (id) ON DELETE CASCADE,
    enabled boolean NOT NULL DEFAULT false,
    customer_id uuid REFERENCES public.customers (id) ON DELETE SET NULL,
    sofia_address_id uuid REFERENCES public.addresses (id) ON DELETE SET NULL,
    aytos_address_id uuid REFERENCES public.addresses (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

ALTER TABLE public.baumit_import_config ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.austroterm_import_config ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS baumit_import_config_office_read ON public.baumit_import_config;
CREATE POLICY baumit_import_config_office_read ON public.baumit_import_config FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND coalesce((SELECT app.current_member_role()), 'driver') <> 'driver');
DROP POLICY IF EXISTS austroterm_import_config_office_read ON public.austroterm_import_config;
CREATE POLICY austroterm_import_config_office_read ON public.austroterm_import_config FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND coalesce((SELECT app.current_member_role()), 'driver') <> 'driver');

REVOKE ALL ON public.baumit_import_config, public.austroterm_import_config FROM anon, authenticated;
GRANT SELECT ON public.baumit_import_config, public.austroterm_import_config TO authenticated;
GRANT ALL ON public.baumit_import_config, public.austroterm_import_config TO service_role;

-- The caller's company when the caller is an owner, admin or member of a company whose tariff
-- configuration of `p_kind` ('baumit' or 'austroterm') is enabled; else 42501.
CREATE OR REPLACE FUNCTION app.require_tariff_access(p_kind text) RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  configured boolean;
BEGIN
  IF auth.uid() IS NULL OR company IS NULL
     OR coalesce(app.current_member_role(), '') <> ALL (ARRAY['owner', 'admin', 'member']) THEN
    RAISE EXCEPTION 'Tariffs are not available to this user' USING ERRCODE = '42501';
  END IF;
  IF p_kind = 'baumit' THEN
    SELECT c.enabled INTO configured FROM public.baumit_import_config c WHERE c.company_id = company;
  ELSIF p_kind = 'austroterm' THEN
    SELECT c.enabled INTO configured FROM public.austroterm_import_config c WHERE c.company_id = company;
  END IF;
  IF configured IS NOT TRUE THEN
    RAISE EXCEPTION 'Tariffs are not available to this user' USING ERRCODE = '42501';
  END IF;
  RETURN company;
END
$$;
REVOKE ALL ON FUNCTION app.require_tariff_access(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_tariff_access(text) TO authenticated;
