-- The Gmail account each user connects per company, to send documents from. One row per user and
-- company. The tokens arrive encrypted with the company's key (the client encrypts them before it
-- calls store_gmail_connection), so the database never holds them in the clear; the row itself is
-- visible to its own user only and written only through store_gmail_connection.

CREATE TABLE IF NOT EXISTS public.gmail_connections (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    email text NOT NULL CHECK (length(email) BETWEEN 3 AND 320),
    access_token text NOT NULL,
    refresh_token text NOT NULL DEFAULT '',
    expires_at timestamptz NOT NULL,
    is_connected boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT gmail_connections_user_company_key UNIQUE (user_id, company_id)
);

ALTER TABLE public.gmail_connections ENABLE ROW LEVEL SECURITY;

-- Own rows of the company the caller works in now.
DROP POLICY IF EXISTS gmail_connections_select_own ON public.gmail_connections;
CREATE POLICY gmail_connections_select_own ON public.gmail_connections FOR SELECT TO authenticated
    USING (user_id = auth.uid() AND company_id = app.current_company_id());
DROP POLICY IF EXISTS gmail_connections_delete_own ON public.gmail_connections;
CREATE POLICY gmail_connections_delete_own ON public.gmail_connections FOR DELETE TO authenticated
    USING (user_id = auth.uid() AND company_id = app.current_company_id());

REVOKE ALL ON public.gmail_connections FROM anon, authenticated;
GRANT SELECT, DELETE ON public.gmail_connections TO authenticated;

-- Stores the caller's connection for the company they work in (a second connect replaces the
-- first). p_connection: {"email", "access_token", "refresh_token", "expires_at" (an instant with
-- its zone), "is_connected"}; the tokens as the client encrypted them. Another user's id, another
-- company, or a driver are refused.
CREATE OR REPLACE FUNCTION public.store_gmail_connection(p_user_id uuid, p_company_id uuid, p_connection jsonb)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  v_email text := btrim(coalesce(p_connection ->> 'email', ''));
  v_access text := coalesce(p_connection ->> 'access_token', '');
  v_expires timestamptz;
BEGIN
  IF auth.uid() IS NULL OR p_user_id IS DISTINCT FROM auth.uid() THEN
    RAISE EXCEPTION 'Not allowed to store this Gmail connection' USING ERRCODE = '42501';
  END IF;
  IF p_company_id IS DISTINCT FROM app.current_company_id()
     OR coalesce(app.current_member_role(), 'driver') NOT IN ('owner', 'admin', 'member') THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF v_email = '' OR v_access = '' THEN
    RAISE EXCEPTION 'email and access_token are required' USING ERRCODE = '22023';
  END IF;
  BEGIN
    v_expires := (p_connection ->> 'expires_at')::timestamptz;
  EXCEPTION WHEN others THEN
    RAISE EXCEPTION 'expires_at is not a valid instant' USING ERRCODE = '22007';
  END;
  IF v_expires IS NULL THEN
    RAISE EXCEPTION 'expires_at is required' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.gmail_connections AS g (user_id, company_id, email, access_token, refresh_token, expires_at, is_connected)
  VALUES (p_user_id, p_company_id, v_email, v_access, coalesce(p_connection ->> 'refresh_token', ''), v_expires,
          coalesce((p_connection ->> 'is_connected')::boolean, true))
  ON CONFLICT ON CONSTRAINT gmail_connections_user_company_key DO UPDATE
     SET email = EXCLUDED.email, access_token = EXCLUDED.access_token, refresh_token = EXCLUDED.refresh_token,
         expires_at = EXCLUDED.expires_at, is_connected = EXCLUDED.is_connected, updated_at = now();
END
$$;
REVOKE ALL ON FUNCTION public.store_gmail_connection(uuid, uuid, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.store_gmail_connection(uuid, uuid, jsonb) TO authenticated;
