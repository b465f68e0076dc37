-- The Baumit report names each of its work orders' income invoices. It read every income invoice
-- of the company for that; reading only those that name its work orders through the list's GIN
-- index cannot pass the row policy (the overlap operator is not leakproof, so the planner scans
-- every row first). This reads them through the indexes, for the callers the policy lets read them.
CREATE OR REPLACE FUNCTION public.get_income_invoices_of_work_orders(p_company_id uuid, p_trip_ids text[])
RETURNS TABLE (id uuid, company_id uuid, invoice_number text, trip_ids text[], payment_type text, status text,
               is_proforma boolean, invoice_line_items jsonb)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
#variable_conflict use_column
BEGIN
  -- As the row policy has it: a caller who is not a finance member of the company reads none.
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.finance_company_id() THEN
    RETURN;
  END IF;
  RETURN QUERY
    WITH named AS (
      SELECT i.id FROM public.invoices i WHERE i.company_id = p_company_id AND i.trip_ids && p_trip_ids
      UNION
      SELECT l.invoice_id FROM public.invoice_line_items l
      WHERE l.company_id = p_company_id AND l.trip_id = ANY (p_trip_ids)
    )
    SELECT i.id, i.company_id, i.invoice_number, i.trip_ids, i.payment_type::text, i.status::text, i.is_proforma,
           coalesce((SELECT jsonb_agg(jsonb_build_object('trip_id', l.trip_id) ORDER BY l.position, l.id)
                     FROM public.invoice_line_items l WHERE l.invoice_id = i.id), '[]'::jsonb)
    FROM public.invoices i
    JOIN named n ON n.id = i.id
    WHERE i.company_id = p_company_id AND i.payment_type = 'debit' AND NOT i.is_proforma AND i.status <> 'cancelled'
    ORDER BY i.id;
END
$$;
REVOKE ALL ON FUNCTION public.get_income_invoices_of_work_orders(uuid, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_income_invoices_of_work_orders(uuid, text[]) TO authenticated, service_role;
