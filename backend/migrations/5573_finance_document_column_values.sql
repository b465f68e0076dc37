-- The values an invoicing column filter offers, over every invoice and note of the company: the
-- document kinds present, the stored statuses and payment types, and the document numbers, each
-- column's distinct values in order, at most p_limit of them. Before, the client read every
-- document to list them.

CREATE OR REPLACE FUNCTION public.get_finance_document_column_values(p_company_id uuid, p_column text,
    p_limit integer DEFAULT 1000)
RETURNS TABLE (value text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
DECLARE
  cap integer := greatest(1, least(coalesce(p_limit, 1000), 5001));
BEGIN
  -- As the documents' own policies: a driver of the company sees none.
  PERFORM app.require_finance_member(p_company_id);
  CASE p_column
    WHEN 'documentType' THEN
      RETURN QUERY
        SELECT k.label FROM (VALUES
            ('Invoice', EXISTS (SELECT 1 FROM public.invoices d WHERE d.company_id = p_company_id)),
            ('Debit Note', EXISTS (SELECT 1 FROM public.debit_notes d WHERE d.company_id = p_company_id)),
            ('Credit Note', EXISTS (SELECT 1 FROM public.credit_notes d WHERE d.company_id = p_company_id)))
          AS k(label, present)
        WHERE k.present ORDER BY k.label LIMIT cap;
    WHEN 'status' THEN
      RETURN QUERY
        SELECT DISTINCT v.s FROM (
          SELECT d.status FROM public.invoices d WHERE d.company_id = p_company_id
          UNION SELECT d.status FROM public.debit_notes d WHERE d.company_id = p_company_id
          UNION SELECT d.status FROM public.credit_notes d WHERE d.company_id = p_company_id) AS v(s)
        ORDER BY v.s LIMIT cap;
    WHEN 'paymentType' THEN
      -- A credit note without a payment type is shown as a credit.
      RETURN QUERY
        SELECT DISTINCT v.s FROM (
          SELECT d.payment_type FROM public.invoices d WHERE d.company_id = p_company_id
          UNION SELECT d.payment_type FROM public.debit_notes d WHERE d.company_id = p_company_id
          UNION SELECT coalesce(d.payment_type, 'credit') FROM public.credit_notes d WHERE d.company_id = p_company_id)
          AS v(s)
        ORDER BY v.s LIMIT cap;
    WHEN 'invoiceNumber' THEN
      RETURN QUERY
        SELECT v.s FROM (
          SELECT d.invoice_number FROM public.invoices d WHERE d.company_id = p_company_id
          UNION SELECT d.debit_note_number FROM public.debit_notes d WHERE d.company_id = p_company_id
          UNION SELECT d.credit_note_number FROM public.credit_notes d WHERE d.company_id = p_company_id) AS v(s)
        ORDER BY v.s COLLATE "C" LIMIT cap;
    ELSE
      RAISE EXCEPTION 'The column % has no values here', p_column USING ERRCODE = '22023';
  END CASE;
END
$$;
REVOKE ALL ON FUNCTION public.get_finance_document_column_values(uuid, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_finance_document_column_values(uuid, text, integer) TO authenticated, service_role;
