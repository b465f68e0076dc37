-- What is left to pay of many invoices at once, by the same rule as one invoice's payment summary
-- (its total with its notes, less its active payments, never below zero), so that every figure
-- of what is owed reads what the payments panel reads. Invoices of another company, and ids that
-- name none, are left out; a caller without finance rights gets no rows.
CREATE OR REPLACE FUNCTION public.invoice_balances(p_invoice_ids uuid[])
RETURNS TABLE (invoice_id uuid, balance numeric, paid_total numeric)
LANGUAGE sql STABLE
AS $$
  SELECT i.id, (s.summary ->> 'balance')::numeric, (s.summary ->> 'paidTotal')::numeric
  FROM public.invoices i
  CROSS JOIN LATERAL (SELECT app.invoice_payment_summary_of(i.id) AS summary) AS s
  WHERE i.id = ANY (p_invoice_ids) AND i.company_id = app.finance_company_id()
$$;
REVOKE ALL ON FUNCTION public.invoice_balances(uuid[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.invoice_balances(uuid[]) TO authenticated;
