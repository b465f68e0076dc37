-- Ties old supplier invoice lines, which name their vehicle only in free text, to the vehicle the
-- application found for them. Only the caller's finance lines of incoming invoices that are tied
-- to no vehicle yet change; every id is checked against the caller's company.
CREATE OR REPLACE FUNCTION public.link_legacy_invoice_lines(p_truck_id uuid, p_line_ids uuid[])
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.finance_company_id();
  identity uuid;
  changed integer;
BEGIN
  IF company IS NULL THEN
    RAISE EXCEPTION 'Not allowed to change invoice lines' USING ERRCODE = '42501';
  END IF;
  IF coalesce(cardinality(p_line_ids), 0) > 200 THEN
    RAISE EXCEPTION 'At most 200 lines at once' USING ERRCODE = '22023';
  END IF;
  SELECT t.vehicle_identity_id INTO identity FROM public.trucks t WHERE t.id = p_truck_id AND t.company_id = company;
  IF identity IS NULL THEN
    RAISE EXCEPTION 'Vehicle not found' USING ERRCODE = '42501';
  END IF;
  UPDATE public.invoice_line_items l SET vehicle_identity_id = identity::text
  FROM public.invoices i
  WHERE l.id = ANY (coalesce(p_line_ids, '{}')) AND l.company_id = company AND l.vehicle_identity_id IS NULL
    AND i.id = l.invoice_id AND i.company_id = company AND i.payment_type = 'credit';
  GET DIAGNOSTICS changed = ROW_COUNT;
  RETURN changed;
END
$$;
REVOKE ALL ON FUNCTION public.link_legacy_invoice_lines(uuid, uuid[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.link_legacy_invoice_lines(uuid, uuid[]) TO authenticated, service_role;
