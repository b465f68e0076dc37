-- The wrapped copies of each company's content key (field encryption happens on the clients; the
-- backend never sees a key in clear). One distribution copy per company, one copy per member.
--
-- Row-level security is the real protection of the copies: only the company's members read or
-- write its row, and a member only their own copy. A stored copy is never replaced or deleted by
-- a client: a content key that other members already use must stay readable.

CREATE TABLE IF NOT EXISTS public.company_encryption_keys (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    encrypted_key text NOT NULL,
    key_version integer NOT NULL DEFAULT 2,
    recovery_hint text,
    distribution_key text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT company_encryption_keys_company_id_key UNIQUE (company_id)
);

CREATE TABLE IF NOT EXISTS public.user_encryption_keys (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    encrypted_cek text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT user_encryption_keys_user_id_company_id_key UNIQUE (user_id, company_id)
);

-- For clients, the company's key row keeps its company and the creator's copy; the distribution
-- copy may be filled in once (older rows lack it) but never changed. The operator (service role)
-- may still repair or re-wrap a row.
CREATE OR REPLACE FUNCTION app.guard_company_encryption_key() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF coalesce(auth.role(), '') NOT IN ('authenticated', 'anon') THEN
    RETURN NEW;
  END IF;
  IF NEW.company_id IS DISTINCT FROM OLD.company_id
     OR NEW.encrypted_key IS DISTINCT FROM OLD.encrypted_key
     OR (OLD.distribution_key IS NOT NULL AND OLD.distribution_key <> ''
         AND NEW.distribution_key IS DISTINCT FROM OLD.distribution_key) THEN
    RAISE EXCEPTION 'a stored company key copy cannot be replaced' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS company_encryption_keys_guard ON public.company_encryption_keys;
CREATE TRIGGER company_encryption_keys_guard BEFORE UPDATE ON public.company_encryption_keys
    FOR EACH ROW EXECUTE FUNCTION app.guard_company_encryption_key();
SELECT app.install_row_triggers('public.company_encryption_keys', fill_company => false);
SELECT app.install_row_triggers('public.user_encryption_keys', fill_company => false);

ALTER TABLE public.company_encryption_keys ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_encryption_keys ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS company_encryption_keys_select ON public.company_encryption_keys;
CREATE POLICY company_encryption_keys_select ON public.company_encryption_keys FOR SELECT TO authenticated
    USING (company_id = app.current_company_id());
DROP POLICY IF EXISTS company_encryption_keys_insert ON public.company_encryption_keys;
CREATE POLICY company_encryption_keys_insert ON public.company_encryption_keys FOR INSERT TO authenticated
    WITH CHECK (company_id = app.current_company_id());
DROP POLICY IF EXISTS company_encryption_keys_update ON public.company_encryption_keys;
CREATE POLICY company_encryption_keys_update ON public.company_encryption_keys FOR UPDATE TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id());

DROP POLICY IF EXISTS user_encryption_keys_own ON public.user_encryption_keys;
CREATE POLICY user_encryption_keys_own ON public.user_encryption_keys FOR ALL TO authenticated
    USING (user_id = auth.uid() AND company_id = app.current_company_id())
    WITH CHECK (user_id = auth.uid() AND company_id = app.current_company_id());
