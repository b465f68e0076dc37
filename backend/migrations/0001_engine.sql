-- The engine's foundation: the API roles, their grants on the exposed schema, the auth schema
-- with the claim helpers that policies use, and the app helpers for clock and tenant.
-- Written to also apply to a hosted project, where the roles already exist.

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'anon') THEN CREATE ROLE anon NOLOGIN NOINHERIT; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticated') THEN CREATE ROLE authenticated NOLOGIN NOINHERIT; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'service_role') THEN CREATE ROLE service_role NOLOGIN NOINHERIT BYPASSRLS; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticator') THEN CREATE ROLE authenticator LOGIN NOINHERIT; END IF;
END
$$;
GRANT anon, authenticated, service_role TO authenticator;

-- The exposed schema. As on the hosted service, the API roles get table rights by default and
-- row-level security decides what each caller sees: every table in public enables RLS.
GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON TABLES TO anon, authenticated, service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT ALL ON SEQUENCES TO anon, authenticated, service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT EXECUTE ON FUNCTIONS TO anon, authenticated, service_role;

-- auth: users and the claims of the current request.
CREATE SCHEMA IF NOT EXISTS auth;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;

CREATE TABLE IF NOT EXISTS auth.users (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    aud text NOT NULL DEFAULT 'authenticated',
    role text NOT NULL DEFAULT 'authenticated',
    email text,
    encrypted_password text,
    email_confirmed_at timestamptz,
    phone text,
    raw_app_meta_data jsonb NOT NULL DEFAULT '{"provider":"email","providers":["email"]}'::jsonb,
    raw_user_meta_data jsonb NOT NULL DEFAULT '{}'::jsonb,
    banned_until timestamptz,
    last_sign_in_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE UNIQUE INDEX IF NOT EXISTS users_email_key ON auth.users (lower(email));
-- Only the server (as service_role) touches auth data; the REST surface never exposes this schema.
REVOKE ALL ON auth.users FROM anon, authenticated;
GRANT ALL ON auth.users TO service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA auth GRANT ALL ON TABLES TO service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA auth GRANT ALL ON SEQUENCES TO service_role;

-- The claims of the request, as the server sets them for every transaction.
CREATE OR REPLACE FUNCTION auth.jwt() RETURNS jsonb
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

CREATE OR REPLACE FUNCTION auth.uid() RETURNS uuid
LANGUAGE sql STABLE
AS $$
  SELECT nullif(coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                         auth.jwt() ->> 'sub'), '')::uuid
$$;

CREATE OR REPLACE FUNCTION auth.role() RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(nullif(current_setting('request.jwt.claim.role', true), ''), auth.jwt() ->> 'role')
$$;

CREATE OR REPLACE FUNCTION auth.email() RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT auth.jwt() ->> 'email'
$$;

GRANT EXECUTE ON FUNCTION auth.jwt(), auth.uid(), auth.role(), auth.email() TO anon, authenticated, service_role;

-- app: helpers shared by the policies and procedures of every subsystem.
CREATE SCHEMA IF NOT EXISTS app;
GRANT USAGE ON SCHEMA app TO anon, authenticated, service_role;

-- The one clock of procedures and jobs: the transaction time, unless the server's clock was
-- shifted (test hooks), in which case the server passes its time in app.clock_now.
CREATE OR REPLACE FUNCTION app.now() RETURNS timestamptz
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(nullif(current_setting('app.clock_now', true), '')::timestamptz, now())
$$;

-- The Bulgarian calendar day of app.now(), for procedures that need "today".
CREATE OR REPLACE FUNCTION app.today_sofia() RETURNS date
LANGUAGE sql STABLE
AS $$
  SELECT (app.now() AT TIME ZONE 'Europe/Sofia')::date
$$;

-- The caller's company and role, from public.company_members (created by the team
-- migrations). SECURITY DEFINER so that policies on company_members itself can use them
-- without recursion; plpgsql so that the table may arrive in a later migration.
CREATE OR REPLACE FUNCTION app.current_company_id() RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  result uuid;
BEGIN
  IF auth.uid() IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT m.company_id INTO result
  FROM public.company_members m
  WHERE m.user_id = auth.uid()
  ORDER BY m.joined_at NULLS LAST
  LIMIT 1;
  RETURN result;
END
$$;

CREATE OR REPLACE FUNCTION app.current_member_role() RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  result text;
BEGIN
  IF auth.uid() IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT m.role::text INTO result
  FROM public.company_members m
  WHERE m.user_id = auth.uid()
  ORDER BY m.joined_at NULLS LAST
  LIMIT 1;
  RETURN result;
END
$$;

REVOKE ALL ON FUNCTION app.current_company_id(), app.current_member_role() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.now(), app.today_sofia(), app.current_company_id(), app.current_member_role()
  TO anon, authenticated, service_role;

-- Stamps updated_at on UPDATE only when the statement left it unchanged: clients write their
-- own revision and compare it later by exact equality, so a written value must survive.
CREATE OR REPLACE FUNCTION app.touch_updated_at() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW.updated_at IS NOT DISTINCT FROM OLD.updated_at THEN
    NEW.updated_at := now();
  END IF;
  RETURN NEW;
END
$$;

-- Fills company_id on INSERT from the caller's membership when the client left it out.
CREATE OR REPLACE FUNCTION app.fill_company_id() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW.company_id IS NULL THEN
    NEW.company_id := app.current_company_id();
  END IF;
  RETURN NEW;
END
$$;
