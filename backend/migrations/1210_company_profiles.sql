-- The company details each user prints on documents (company_profiles, one row per user, id =
-- the user) and the user's bank accounts (bank_accounts). Both are the user's own: nobody else
-- reads or writes them. Inside a company only its owner changes them (the settings screen hides
-- the controls from the others; this is the rule behind it); a user without a company sets up
-- their own.
--
-- Envelope columns hold client-side encrypted text and are never searched on the server.

CREATE TABLE IF NOT EXISTS public.company_profiles (
    id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
    vat_number text NOT NULL,        -- envelope
    company_name text NOT NULL,
    country_code text NOT NULL,
    address text,
    city text,
    postal_code text,
    phone_number text,
    email text,
    website text,
    logo_url text,
    bank_name text,
    bank_account_number text,        -- envelope
    bank_swift_code text,            -- envelope
    mol_name text,
    iban text,                       -- envelope
    currency text,
    eik text,                        -- envelope
    is_valid boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.bank_accounts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    bank_name text NOT NULL,
    swift_code text,                 -- envelope
    iban text,                       -- envelope
    currency text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
-- The list order: newest change first.
CREATE INDEX IF NOT EXISTS bank_accounts_user_idx ON public.bank_accounts (user_id, updated_at DESC);

SELECT app.install_row_triggers('public.company_profiles', fill_company => false);
SELECT app.install_row_triggers('public.bank_accounts', fill_company => false);

-- The owner of the caller's company, or a caller without a company.
CREATE OR REPLACE FUNCTION app.may_edit_own_company_details() RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT auth.uid() IS NOT NULL
     AND coalesce((SELECT app.current_member_role()), 'owner') = 'owner'
$$;
GRANT EXECUTE ON FUNCTION app.may_edit_own_company_details() TO authenticated;

ALTER TABLE public.company_profiles ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.bank_accounts ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS company_profiles_select ON public.company_profiles;
CREATE POLICY company_profiles_select ON public.company_profiles FOR SELECT TO authenticated
    USING (id = auth.uid());
DROP POLICY IF EXISTS company_profiles_insert ON public.company_profiles;
CREATE POLICY company_profiles_insert ON public.company_profiles FOR INSERT TO authenticated
    WITH CHECK (id = auth.uid() AND (SELECT app.may_edit_own_company_details()));
DROP POLICY IF EXISTS company_profiles_update ON public.company_profiles;
CREATE POLICY company_profiles_update ON public.company_profiles FOR UPDATE TO authenticated
    USING (id = auth.uid() AND (SELECT app.may_edit_own_company_details()))
    WITH CHECK (id = auth.uid());
DROP POLICY IF EXISTS company_profiles_delete ON public.company_profiles;
CREATE POLICY company_profiles_delete ON public.company_profiles FOR DELETE TO authenticated
    USING (id = auth.uid() AND (SELECT app.may_edit_own_company_details()));

DROP POLICY IF EXISTS bank_accounts_select ON public.bank_accounts;
CREATE POLICY bank_accounts_select ON public.bank_accounts FOR SELECT TO authenticated
    USING (user_id = auth.uid());
DROP POLICY IF EXISTS bank_accounts_insert ON public.bank_accounts;
CREATE POLICY bank_accounts_insert ON public.bank_accounts FOR INSERT TO authenticated
    WITH CHECK (user_id = auth.uid() AND (SELECT app.may_edit_own_company_details()));
DROP POLICY IF EXISTS bank_accounts_update ON public.bank_accounts;
CREATE POLICY bank_accounts_update ON public.bank_accounts FOR UPDATE TO authenticated
    USING (user_id = auth.uid() AND (SELECT app.may_edit_own_company_details()))
    WITH CHECK (user_id = auth.uid());
DROP POLICY IF EXISTS bank_accounts_delete ON public.bank_accounts;
CREATE POLICY bank_accounts_delete ON public.bank_accounts FOR DELETE TO authenticated
    USING (user_id = auth.uid() AND (SELECT app.may_edit_own_company_details()));

-- Both join the company's audit trail through the user's membership; the identifiers stay
-- redacted there.
SELECT app.enable_audit_trail('public.company_profiles', entity_type => 'company_profile', feature => 'settings',
                              sensitive_columns => ARRAY['vat_number', 'bank_account_number', 'bank_swift_code',
                                                         'iban', 'eik'],
                              label_column => 'company_name', company_column => NULL, user_column => 'id');
SELECT app.enable_audit_trail('public.bank_accounts', entity_type => 'bank_account', feature => 'settings',
                              sensitive_columns => ARRAY['swift_code', 'iban'],
                              label_column => 'bank_name', company_column => NULL, user_column => 'user_id');

-- Company-wide settings change only through these two, and only by the owner.
CREATE OR REPLACE FUNCTION public.set_company_routing_provider(p_provider text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF auth.uid() IS NULL OR app.current_company_id() IS NULL OR app.current_member_role() IS DISTINCT FROM 'owner' THEN
    RAISE EXCEPTION 'Only the company owner can change the routing provider' USING ERRCODE = '42501';
  END IF;
  IF p_provider IS NULL OR p_provider NOT IN ('ptv', 'tomtom', 'hybrid') THEN
    RAISE EXCEPTION 'Unsupported routing provider: %', p_provider USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.company_settings (company_id, routing_provider)
  VALUES (app.current_company_id(), p_provider)
  ON CONFLICT (company_id) DO UPDATE SET routing_provider = EXCLUDED.routing_provider;
END
$$;
REVOKE ALL ON FUNCTION public.set_company_routing_provider(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_company_routing_provider(text) TO authenticated;

CREATE OR REPLACE FUNCTION public.set_company_attachment_payment_terms_enabled(p_enabled boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF auth.uid() IS NULL OR app.current_company_id() IS NULL OR app.current_member_role() IS DISTINCT FROM 'owner' THEN
    RAISE EXCEPTION 'Only the company owner can change this setting' USING ERRCODE = '42501';
  END IF;
  IF p_enabled IS NULL THEN
    RAISE EXCEPTION 'A value is required' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.company_settings (company_id, attachment_payment_terms_enabled)
  VALUES (app.current_company_id(), p_enabled)
  ON CONFLICT (company_id) DO UPDATE SET attachment_payment_terms_enabled = EXCLUDED.attachment_payment_terms_enabled;
END
$$;
REVOKE ALL ON FUNCTION public.set_company_attachment_payment_terms_enabled(boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_company_attachment_payment_terms_enabled(boolean) TO authenticated;
