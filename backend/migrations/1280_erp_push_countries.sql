-- Each user's push preferences in each of their companies: whether push is on and the countries
-- whose traffic bans raise alerts. Read and written only through the procedures below, which take
-- the company, the user and the sign-in session the caller expects to act for: a call made for an
-- account that has since changed (another user, another session) is refused rather than applied.

CREATE TABLE IF NOT EXISTS public.erp_push_preferences (
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    enabled boolean NOT NULL DEFAULT false,
    traffic_ban_countries text[] NOT NULL DEFAULT '{}'
        CHECK (array_position(traffic_ban_countries, NULL) IS NULL),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (user_id, company_id)
);
CREATE INDEX IF NOT EXISTS erp_push_preferences_company_idx ON public.erp_push_preferences (company_id);

ALTER TABLE public.erp_push_preferences ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS erp_push_preferences_select ON public.erp_push_preferences;
CREATE POLICY erp_push_preferences_select ON public.erp_push_preferences FOR SELECT TO authenticated
    USING (user_id = auth.uid());
GRANT SELECT ON public.erp_push_preferences TO authenticated;

-- The caller is the expected user, signed in with the expected session, and a member of the company.
CREATE OR REPLACE FUNCTION app.require_push_account(p_company_id uuid, p_expected_user_id uuid,
    p_expected_session_id text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF auth.uid() IS NULL OR p_expected_user_id IS NULL OR auth.uid() <> p_expected_user_id THEN
    RAISE EXCEPTION 'Push account changed' USING ERRCODE = '42501';
  END IF;
  IF p_expected_session_id IS NULL OR coalesce(auth.jwt() ->> 'session_id', '') <> p_expected_session_id THEN
    RAISE EXCEPTION 'Push account changed' USING ERRCODE = '42501';
  END IF;
  IF p_company_id IS NULL OR NOT EXISTS (
      SELECT 1 FROM public.company_members m WHERE m.user_id = auth.uid() AND m.company_id = p_company_id) THEN
    RAISE EXCEPTION 'No company for mobile push' USING ERRCODE = '42501';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.require_push_account(uuid, uuid, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.get_erp_push_preferences(p_company_id uuid, p_expected_user_id uuid,
    p_expected_session_id text) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  found public.erp_push_preferences;
BEGIN
  PERFORM app.require_push_account(p_company_id, p_expected_user_id, p_expected_session_id);
  SELECT * INTO found FROM public.erp_push_preferences p
  WHERE p.user_id = auth.uid() AND p.company_id = p_company_id;
  RETURN jsonb_build_object(
    'company_id', p_company_id,
    'enabled', coalesce(found.enabled, false),
    'exists', found.user_id IS NOT NULL,
    'traffic_ban_countries', to_jsonb(coalesce(found.traffic_ban_countries, '{}'::text[])));
END
$$;
REVOKE ALL ON FUNCTION public.get_erp_push_preferences(uuid, uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_erp_push_preferences(uuid, uuid, text) TO authenticated;

-- Replaces the whole set: two-letter upper-case codes, kept sorted and once each.
CREATE OR REPLACE FUNCTION public.set_erp_push_countries(p_company_id uuid, p_expected_user_id uuid,
    p_expected_session_id text, p_traffic_ban_countries text[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  codes text[];
BEGIN
  PERFORM app.require_push_account(p_company_id, p_expected_user_id, p_expected_session_id);
  IF p_traffic_ban_countries IS NULL THEN
    RAISE EXCEPTION 'A country list is required' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(p_traffic_ban_countries) c WHERE c IS NULL OR c !~ '^[A-Z]{2}$') THEN
    RAISE EXCEPTION 'Country codes are two capital letters' USING ERRCODE = '22023';
  END IF;
  SELECT coalesce(array_agg(DISTINCT c ORDER BY c), '{}') INTO codes FROM unnest(p_traffic_ban_countries) c;
  INSERT INTO public.erp_push_preferences (user_id, company_id, traffic_ban_countries)
  VALUES (auth.uid(), p_company_id, codes)
  ON CONFLICT (user_id, company_id)
  DO UPDATE SET traffic_ban_countries = EXCLUDED.traffic_ban_countries, updated_at = now();
END
$$;
REVOKE ALL ON FUNCTION public.set_erp_push_countries(uuid, uuid, text, text[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_erp_push_countries(uuid, uuid, text, text[]) TO authenticated;
