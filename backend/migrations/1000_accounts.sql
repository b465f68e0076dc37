-- The tenants, their members, the users' profiles, invitations and per-company settings.
--
-- A user belongs to one company at a time (one company_members row per user). Row-level
-- security confines every row to the caller's company through app.current_company_id(), which
-- reads company_members for auth.uid(). Memberships and companies are written by the team
-- procedures (SECURITY DEFINER), never directly by clients.

CREATE TABLE IF NOT EXISTS public.companies (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    name text NOT NULL,
    vat_number text,
    address text,
    phone_number text,
    email text,
    driver_app_enabled boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.company_members (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    role text NOT NULL CHECK (role IN ('owner', 'admin', 'member', 'driver')),
    invited_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    joined_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    -- The client reads a user's membership as zero or one row.
    CONSTRAINT company_members_user_id_key UNIQUE (user_id)
);
CREATE INDEX IF NOT EXISTS company_members_company_idx ON public.company_members (company_id);

CREATE TABLE IF NOT EXISTS public.profiles (
    id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
    name text NOT NULL,
    avatar_url text,
    default_currency text,
    phone_number text,
    company_id uuid REFERENCES public.companies (id) ON DELETE SET NULL,
    signature_url text,
    stamp_url text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS profiles_company_idx ON public.profiles (company_id);

CREATE TABLE IF NOT EXISTS public.company_invitations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL,
    invited_email text NOT NULL,
    invite_code text NOT NULL,
    role text NOT NULL CHECK (role IN ('admin', 'member', 'driver')),
    status text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'accepted', 'revoked', 'expired')),
    invited_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    expires_at timestamptz NOT NULL,
    accepted_at timestamptz,
    accepted_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    -- The look-up embeds the company through this constraint's name.
    CONSTRAINT company_invitations_company_id_fkey FOREIGN KEY (company_id)
        REFERENCES public.companies (id) ON DELETE CASCADE,
    CONSTRAINT company_invitations_invite_code_key UNIQUE (invite_code)
);
CREATE INDEX IF NOT EXISTS company_invitations_company_idx ON public.company_invitations (company_id);

-- One row per company, created with the company; its updates reach the clients through realtime.
CREATE TABLE IF NOT EXISTS public.company_settings (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    routing_provider text NOT NULL DEFAULT 'ptv' CHECK (routing_provider IN ('ptv', 'tomtom', 'hybrid')),
    attachment_payment_terms_enabled boolean NOT NULL DEFAULT false,
    driver_advances_enabled boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT company_settings_company_id_key UNIQUE (company_id)
);

CREATE OR REPLACE FUNCTION app.create_company_settings() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  INSERT INTO public.company_settings (company_id) VALUES (NEW.id) ON CONFLICT (company_id) DO NOTHING;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.create_company_settings() FROM PUBLIC;

DROP TRIGGER IF EXISTS companies_settings_row ON public.companies;
CREATE TRIGGER companies_settings_row AFTER INSERT ON public.companies
    FOR EACH ROW EXECUTE FUNCTION app.create_company_settings();

-- Stamps and fills the rows of a company table: updated_at on every update (keeping a value the
-- client wrote), company_id on insert from the caller's membership when the client left it out.
CREATE OR REPLACE FUNCTION app.install_row_triggers(target regclass, fill_company boolean DEFAULT true,
                                                    touch boolean DEFAULT true) RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  name text := (SELECT c.relname FROM pg_catalog.pg_class c WHERE c.oid = target);
BEGIN
  IF fill_company THEN
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', name || '_company_fill', target);
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT ON %s FOR EACH ROW EXECUTE FUNCTION app.fill_company_id()',
                   name || '_company_fill', target);
  END IF;
  IF touch THEN
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %s', name || '_touch', target);
    EXECUTE format('CREATE TRIGGER %I BEFORE UPDATE ON %s FOR EACH ROW EXECUTE FUNCTION app.touch_updated_at()',
                   name || '_touch', target);
  END IF;
END
$$;

SELECT app.install_row_triggers('public.companies', fill_company => false);
SELECT app.install_row_triggers('public.company_members', fill_company => false);
SELECT app.install_row_triggers('public.profiles', fill_company => false);
SELECT app.install_row_triggers('public.company_invitations', fill_company => false);
SELECT app.install_row_triggers('public.company_settings', fill_company => false);

-- A pending, unexpired invitation addressed to the caller's e-mail address. SECURITY DEFINER so
-- that the companies policy can ask without the invitations policy in between.
CREATE OR REPLACE FUNCTION app.invited_to_company(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT auth.uid() IS NOT NULL AND coalesce(auth.email(), '') <> '' AND EXISTS (
    SELECT 1 FROM public.company_invitations i
    WHERE i.company_id = target
      AND i.status = 'pending'
      AND i.expires_at > app.now()
      AND lower(i.invited_email) = lower(auth.email()))
$$;
REVOKE ALL ON FUNCTION app.invited_to_company(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.invited_to_company(uuid) TO authenticated, service_role;

ALTER TABLE public.companies ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.company_members ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.profiles ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.company_invitations ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.company_settings ENABLE ROW LEVEL SECURITY;

-- Members read their company; an invited person reads the company that invited them (its name
-- is shown before joining). Only the owner edits it.
DROP POLICY IF EXISTS companies_select ON public.companies;
CREATE POLICY companies_select ON public.companies FOR SELECT TO authenticated
    USING (id = app.current_company_id() OR app.invited_to_company(id));
DROP POLICY IF EXISTS companies_update ON public.companies;
CREATE POLICY companies_update ON public.companies FOR UPDATE TO authenticated
    USING (id = app.current_company_id() AND app.current_member_role() = 'owner')
    WITH CHECK (id = app.current_company_id() AND app.current_member_role() = 'owner');

-- Members see their company's memberships, and everyone their own.
DROP POLICY IF EXISTS company_members_select ON public.company_members;
CREATE POLICY company_members_select ON public.company_members FOR SELECT TO authenticated
    USING (user_id = auth.uid() OR company_id = app.current_company_id());

-- A profile is its user's; members see the profiles of their company (names on team lists). A
-- profile may name only the company its user is a member of.
DROP POLICY IF EXISTS profiles_select ON public.profiles;
CREATE POLICY profiles_select ON public.profiles FOR SELECT TO authenticated
    USING (id = auth.uid() OR (company_id IS NOT NULL AND company_id = app.current_company_id()));
DROP POLICY IF EXISTS profiles_insert ON public.profiles;
CREATE POLICY profiles_insert ON public.profiles FOR INSERT TO authenticated
    WITH CHECK (id = auth.uid() AND (company_id IS NULL OR company_id = app.current_company_id()));
DROP POLICY IF EXISTS profiles_update ON public.profiles;
CREATE POLICY profiles_update ON public.profiles FOR UPDATE TO authenticated
    USING (id = auth.uid())
    WITH CHECK (id = auth.uid() AND (company_id IS NULL OR company_id = app.current_company_id()));

-- The company's members see its invitations. A person who is not a member finds an invitation by
-- its code only when it is pending, unexpired and addressed to the e-mail address they signed in
-- with: a look-up open to every signed-in user would hand out the codes of every company.
DROP POLICY IF EXISTS company_invitations_select ON public.company_invitations;
CREATE POLICY company_invitations_select ON public.company_invitations FOR SELECT TO authenticated
    USING (company_id = app.current_company_id()
           OR (status = 'pending' AND expires_at > app.now()
               AND coalesce(auth.email(), '') <> '' AND lower(invited_email) = lower(auth.email())));

DROP POLICY IF EXISTS company_settings_select ON public.company_settings;
CREATE POLICY company_settings_select ON public.company_settings FOR SELECT TO authenticated
    USING (company_id = app.current_company_id());

SELECT realtime.publish('public.company_settings');
