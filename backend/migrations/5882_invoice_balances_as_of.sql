-- What was left to pay of invoices at the end of a day, for the receivables and payables aging:
-- the invoice's total with its notes issued up to that day, less its active payments made up to
-- that day, never below zero. The payment summary is that rule with no day, so both read one
-- function. An invoice now paid counts what its later payments settled (nothing when it was marked
-- paid without itemised payments, which carry no day). Invoices of another company, and ids that
-- name none, are left out; a caller without finance rights gets no rows.
CREATE OR REPLACE FUNCTION app.invoice_payment_summary_as_of(p_invoice_id uuid, p_day date) RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  inv public.invoices;
  invoice_total numeric;
  adjusted numeric;
  paid numeric;
  paid_after numeric;
  unmatched integer;
  adjustments jsonb;
  number_key text;
BEGIN
  SELECT * INTO inv FROM public.invoices i WHERE i.id = p_invoice_id AND i.company_id = app.finance_company_id();
  IF inv.id IS NULL THEN
    RAISE EXCEPTION 'The invoice does not exist' USING ERRCODE = 'P0002';
  END IF;
  invoice_total := app.to_cents_amount(app.finance_payable_total(inv.tax_rate, inv.tax_amount_override,
      inv.total_amount_override,
      (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.invoice_line_items l WHERE l.invoice_id = inv.id)));
  number_key := lower(regexp_replace(btrim(inv.invoice_number), '\s+', ' ', 'g'));

  WITH notes AS (
    SELECT c.id, c.credit_note_number AS number, c.issue_date, c.currency, 'credit'::text AS kind, c.created_at,
           app.to_cents_amount(app.finance_payable_total(c.tax_rate, c.tax_amount_override, c.total_amount_override,
             (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.credit_note_line_items l
               WHERE l.credit_note_id = c.id))) AS amount
    FROM public.credit_notes c
    WHERE c.company_id = inv.company_id AND c.status <> 'cancelled'
      AND lower(regexp_replace(btrim(coalesce(c.original_invoice_number, '')), '\s+', ' ', 'g')) = number_key
      AND coalesce(c.payment_type, 'credit') = inv.payment_type
      AND (p_day IS NULL OR c.issue_date <= p_day)
    UNION ALL
    SELECT d.id, d.debit_note_number, d.issue_date, d.currency, 'debit', d.created_at,
           app.to_cents_amount(app.finance_payable_total(d.tax_rate, d.tax_amount_override, d.total_amount_override,
             (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.debit_note_line_items l
               WHERE l.debit_note_id = d.id)))
    FROM public.debit_notes d
    WHERE d.company_id = inv.company_id AND d.status <> 'cancelled'
      AND lower(regexp_replace(btrim(coalesce(d.original_invoice_number, '')), '\s+', ' ', 'g')) = number_key
      AND d.payment_type = inv.payment_type
      AND (p_day IS NULL OR d.issue_date <= p_day)
  )
  SELECT coalesce(jsonb_agg(jsonb_build_object('id', n.id, 'number', n.number, 'issueDate', n.issue_date,
                                               'amount', n.amount, 'kind', n.kind)
                            ORDER BY n.issue_date, n.created_at, n.id) FILTER (WHERE n.currency = inv.currency), '[]'::jsonb),
         invoice_total + coalesce(sum(CASE n.kind WHEN 'debit' THEN n.amount ELSE -n.amount END)
                                  FILTER (WHERE n.currency = inv.currency), 0),
         count(*) FILTER (WHERE n.currency <> inv.currency)
    INTO adjustments, adjusted, unmatched
  FROM notes n;

  SELECT coalesce(sum(p.amount) FILTER (WHERE p_day IS NULL OR p.paid_on <= p_day), 0),
         coalesce(sum(p.amount) FILTER (WHERE p.paid_on > p_day), 0)
    INTO paid, paid_after
  FROM public.invoice_payments p WHERE p.invoice_id = inv.id AND p.voided_at IS NULL;

  RETURN jsonb_build_object('invoiceTotal', invoice_total, 'adjustedTotal', adjusted, 'paidTotal', paid,
                            'paidAfter', paid_after,
                            'balance', greatest(adjusted - paid, 0), 'overpaid', greatest(paid - adjusted, 0),
                            'unmatchedCurrencyNotes', unmatched, 'adjustments', adjustments);
END
$$;
REVOKE ALL ON FUNCTION app.invoice_payment_summary_as_of(uuid, date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.invoice_payment_summary_as_of(uuid, date) TO authenticated;

-- Today's summary: every note and every active payment, whatever its day.
CREATE OR REPLACE FUNCTION app.invoice_payment_summary_of(p_invoice_id uuid) RETURNS jsonb
LANGUAGE sql STABLE
AS $$
  SELECT app.invoice_payment_summary_as_of(p_invoice_id, NULL) - 'paidAfter'
$$;

CREATE OR REPLACE FUNCTION public.invoice_balances_as_of(p_invoice_ids uuid[], p_day date)
RETURNS TABLE (invoice_id uuid, balance numeric, paid_total numeric)
LANGUAGE sql STABLE
AS $$
  SELECT i.id,
         CASE WHEN i.status = 'paid'
              THEN least((s.summary ->> 'balance')::numeric, (s.summary ->> 'paidAfter')::numeric)
              ELSE (s.summary ->> 'balance')::numeric END,
         (s.summary ->> 'paidTotal')::numeric
  FROM public.invoices i
  CROSS JOIN LATERAL (SELECT app.invoice_payment_summary_as_of(i.id, p_day) AS summary) AS s
  WHERE i.id = ANY (p_invoice_ids) AND i.company_id = app.finance_company_id() AND p_day IS NOT NULL
$$;
REVOKE ALL ON FUNCTION public.invoice_balances_as_of(uuid[], date) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.invoice_balances_as_of(uuid[], date) TO authenticated;

-- The aging's read of invoices names the party of an invoice now paid when a payment after the day
-- settled it: on that day it was still owed, and the aging shows it. Everything else is as before.
CREATE OR REPLACE FUNCTION public.get_aging_invoices(p_day date, p_from uuid, p_through uuid, p_limit integer, p_truck boolean)
RETURNS TABLE (id uuid, invoice_number text, issue_date date, due_date date, client_name text, status text,
               payment_type text, tax_rate double precision, tax_amount_override double precision,
               total_amount_override double precision, created_at timestamptz, currency text,
               exchange_rates jsonb, is_proforma boolean, exclude_from_analytics boolean, trip_ids text[],
               primary_trip_id text, line_id uuid[], line_position integer[],
               line_quantity double precision[], line_unit_price double precision[],
               line_net_amount_override double precision[], line_tax_amount_override double precision[],
               line_tax_rate double precision[], line_source_document_number text[],
               line_vehicle text[], line_item_type text[], line_description text[], line_trip_id text[])
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
SET jit = off
AS $$
  SELECT d.id, d.invoice_number, d.issue_date, d.due_date,
         CASE WHEN d.status = 'cancelled' THEN ''
              WHEN d.status = 'paid' AND NOT EXISTS (
                SELECT 1 FROM public.invoice_payments p
                WHERE p.invoice_id = d.id AND p.voided_at IS NULL AND p.paid_on > p_day) THEN ''
              ELSE d.client_name END,
         d.status, d.payment_type, d.tax_rate, d.tax_amount_override, d.total_amount_override, d.created_at,
         d.currency, d.exchange_rates, d.is_proforma, d.exclude_from_analytics,
         CASE WHEN p_truck THEN d.trip_ids END, CASE WHEN p_truck THEN d.primary_trip_id END,
         l.id, l.position, l.quantity, l.unit_price, l.net_amount_override, l.tax_amount_override,
         l.tax_rate, l.source_document_number, l.vehicle, l.item_type, l.description, l.trip_id
  FROM public.invoices d
  CROSS JOIN LATERAL (
    SELECT array_agg(x.id) AS id, array_agg(x.position) AS position, array_agg(x.quantity) AS quantity,
           array_agg(x.unit_price) AS unit_price, array_agg(x.net_amount_override) AS net_amount_override,
           array_agg(x.tax_amount_override) AS tax_amount_override, array_agg(x.tax_rate) AS tax_rate,
           array_agg(x.source_document_number) AS source_document_number,
           CASE WHEN p_truck THEN array_agg(x.vehicle) END AS vehicle,
           CASE WHEN p_truck THEN array_agg(x.item_type) END AS item_type,
           CASE WHEN p_truck THEN array_agg(x.description) END AS description,
           CASE WHEN p_truck THEN array_agg(x.trip_id) END AS trip_id
    FROM public.invoice_line_items x
    WHERE x.invoice_id = d.id) l
  WHERE d.company_id = (SELECT app.finance_company_id())
    AND d.id >= p_from AND d.id <= p_through AND d.issue_date <= p_day
  ORDER BY d.id
  LIMIT greatest(p_limit, 0)
$$;
