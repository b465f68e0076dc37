-- The company-wide settings procedures take the company they change, as the clients call them;
-- the caller must be that company's owner. Replaces the forms without a company argument.

DROP FUNCTION IF EXISTS public.set_company_routing_provider(text);
DROP FUNCTION IF EXISTS public.set_company_attachment_payment_terms_enabled(boolean);

CREATE OR REPLACE FUNCTION app.require_company_owner(p_company_id uuid, p_what text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF auth.uid() IS NULL OR p_company_id IS NULL OR NOT EXISTS (
      SELECT 1 FROM public.company_members m
      WHERE m.user_id = auth.uid() AND m.company_id = p_company_id AND m.role = 'owner') THEN
    RAISE EXCEPTION 'Only the company owner can change %', p_what USING ERRCODE = '42501';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.require_company_owner(uuid, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.set_company_routing_provider(p_company_id uuid, p_provider text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.require_company_owner(p_company_id, 'the routing provider');
  IF p_provider IS NULL OR p_provider NOT IN ('ptv', 'tomtom', 'hybrid') THEN
    RAISE EXCEPTION 'Unsupported routing provider: %', p_provider USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.company_settings (company_id, routing_provider) VALUES (p_company_id, p_provider)
  ON CONFLICT (company_id) DO UPDATE SET routing_provider = EXCLUDED.routing_provider;
END
$$;
REVOKE ALL ON FUNCTION public.set_company_routing_provider(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_company_routing_provider(uuid, text) TO authenticated;

CREATE OR REPLACE FUNCTION public.set_company_attachment_payment_terms_enabled(p_company_id uuid, p_enabled boolean)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.require_company_owner(p_company_id, 'this setting');
  IF p_enabled IS NULL THEN
    RAISE EXCEPTION 'A value is required' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.company_settings (company_id, attachment_payment_terms_enabled) VALUES (p_company_id, p_enabled)
  ON CONFLICT (company_id) DO UPDATE SET attachment_payment_terms_enabled = EXCLUDED.attachment_payment_terms_enabled;
END
$$;
REVOKE ALL ON FUNCTION public.set_company_attachment_payment_terms_enabled(uuid, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_company_attachment_payment_terms_enabled(uuid, boolean) TO authenticated;
