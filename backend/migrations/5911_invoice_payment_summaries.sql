-- The payment summaries of many invoices in one statement. One invoice's summary looked up its
-- notes on its own, normalising the original invoice number of every note of the company each
-- time, so a report's balances of a few thousand invoices read the notes a few thousand times.
-- Here each kind of note is joined to the whole batch at once on the same normalised number; the
-- rule (5882) is the same, condition for condition, and one invoice's summary, the balances and
-- the balances as of a day all read this statement, so it stays one rule.

-- The notes by that normalised number, for the summary read by its owner's rights: recording or
-- voiding a payment settles the invoice's status through it, one invoice at a time. Read by the
-- caller's rights the notes pass their row security first, and the normalising functions, not
-- leakproof, may then only filter rows already read: there each kind of note is read once a call,
-- for the whole batch.
CREATE INDEX IF NOT EXISTS credit_notes_company_original_invoice_key_idx
    ON public.credit_notes (company_id, lower(regexp_replace(btrim(coalesce(original_invoice_number, '')), '\s+', ' ', 'g')));
CREATE INDEX IF NOT EXISTS debit_notes_company_original_invoice_key_idx
    ON public.debit_notes (company_id, lower(regexp_replace(btrim(coalesce(original_invoice_number, '')), '\s+', ' ', 'g')));

-- Each invoice of `p_invoice_ids` that is the caller's (ids of another company, or that name none,
-- are left out; a caller without finance rights gets no rows): its total, the total with its
-- notes issued up to `p_day` (every note when it is null) in its currency, the notes in another
-- currency counted apart, its active payments up to that day and after it, and what is left to
-- pay or overpaid, never below zero. Read by the caller's rights, as every summary is.
CREATE OR REPLACE FUNCTION app.invoice_payment_summaries(p_invoice_ids uuid[], p_day date)
RETURNS TABLE (invoice_id uuid, status text, invoice_total numeric, adjusted_total numeric, paid_total numeric,
               paid_after numeric, balance numeric, overpaid numeric, unmatched_currency_notes integer,
               adjustments jsonb)
LANGUAGE sql STABLE
AS $$
  WITH batch AS (
    SELECT i.id, i.company_id, i.status, i.payment_type, i.currency,
           app.to_cents_amount(app.finance_payable_total(i.tax_rate, i.tax_amount_override, i.total_amount_override,
             (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.invoice_line_items l
               WHERE l.invoice_id = i.id))) AS invoice_total,
           lower(regexp_replace(btrim(i.invoice_number), '\s+', ' ', 'g')) AS number_key
    FROM public.invoices i
    WHERE i.id = ANY (p_invoice_ids) AND i.company_id = app.finance_company_id()
  ), notes AS (
    SELECT inv.id AS invoice_id, c.id, c.credit_note_number AS number, c.issue_date, c.currency, 'credit'::text AS kind,
           c.created_at,
           app.to_cents_amount(app.finance_payable_total(c.tax_rate, c.tax_amount_override, c.total_amount_override,
             (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.credit_note_line_items l
               WHERE l.credit_note_id = c.id))) AS amount
    FROM batch inv
    JOIN public.credit_notes c
      ON c.company_id = inv.company_id AND c.status <> 'cancelled'
     AND lower(regexp_replace(btrim(coalesce(c.original_invoice_number, '')), '\s+', ' ', 'g')) = inv.number_key
     AND coalesce(c.payment_type, 'credit') = inv.payment_type
     AND (p_day IS NULL OR c.issue_date <= p_day)
    UNION ALL
    SELECT inv.id, d.id, d.debit_note_number, d.issue_date, d.currency, 'debit', d.created_at,
           app.to_cents_amount(app.finance_payable_total(d.tax_rate, d.tax_amount_override, d.total_amount_override,
             (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.debit_note_line_items l
               WHERE l.debit_note_id = d.id)))
    FROM batch inv
    JOIN public.debit_notes d
      ON d.company_id = inv.company_id AND d.status <> 'cancelled'
     AND lower(regexp_replace(btrim(coalesce(d.original_invoice_number, '')), '\s+', ' ', 'g')) = inv.number_key
     AND d.payment_type = inv.payment_type
     AND (p_day IS NULL OR d.issue_date <= p_day)
  ), adjusted AS (
    SELECT inv.id,
           coalesce(jsonb_agg(jsonb_build_object('id', n.id, 'number', n.number, 'issueDate', n.issue_date,
                                                 'amount', n.amount, 'kind', n.kind)
                              ORDER BY n.issue_date, n.created_at, n.id) FILTER (WHERE n.currency = inv.currency),
                    '[]'::jsonb) AS adjustments,
           inv.invoice_total + coalesce(sum(CASE n.kind WHEN 'debit' THEN n.amount ELSE -n.amount END)
                                        FILTER (WHERE n.currency = inv.currency), 0) AS adjusted_total,
           count(n.id) FILTER (WHERE n.currency <> inv.currency)::integer AS unmatched
    FROM batch inv
    LEFT JOIN notes n ON n.invoice_id = inv.id
    GROUP BY inv.id, inv.invoice_total
  ), paid AS (
    SELECT p.invoice_id,
           coalesce(sum(p.amount) FILTER (WHERE p_day IS NULL OR p.paid_on <= p_day), 0) AS paid,
           coalesce(sum(p.amount) FILTER (WHERE p.paid_on > p_day), 0) AS paid_after
    FROM public.invoice_payments p
    WHERE p.invoice_id IN (SELECT inv.id FROM batch inv) AND p.voided_at IS NULL
    GROUP BY p.invoice_id
  )
  SELECT inv.id, inv.status, inv.invoice_total, a.adjusted_total, coalesce(p.paid, 0), coalesce(p.paid_after, 0),
         greatest(a.adjusted_total - coalesce(p.paid, 0), 0), greatest(coalesce(p.paid, 0) - a.adjusted_total, 0),
         a.unmatched, a.adjustments
  FROM batch inv
  JOIN adjusted a ON a.id = inv.id
  LEFT JOIN paid p ON p.invoice_id = inv.id
$$;
REVOKE ALL ON FUNCTION app.invoice_payment_summaries(uuid[], date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.invoice_payment_summaries(uuid[], date) TO authenticated;

-- One invoice's summary is the batch's of one.
CREATE OR REPLACE FUNCTION app.invoice_payment_summary_as_of(p_invoice_id uuid, p_day date) RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  summary jsonb;
BEGIN
  SELECT jsonb_build_object('invoiceTotal', s.invoice_total, 'adjustedTotal', s.adjusted_total, 'paidTotal', s.paid_total,
                            'paidAfter', s.paid_after, 'balance', s.balance, 'overpaid', s.overpaid,
                            'unmatchedCurrencyNotes', s.unmatched_currency_notes, 'adjustments', s.adjustments)
    INTO summary
  FROM app.invoice_payment_summaries(ARRAY[p_invoice_id], p_day) AS s;
  IF summary IS NULL THEN
    RAISE EXCEPTION 'The invoice does not exist' USING ERRCODE = 'P0002';
  END IF;
  RETURN summary;
END
$$;

CREATE OR REPLACE FUNCTION public.invoice_balances(p_invoice_ids uuid[])
RETURNS TABLE (invoice_id uuid, balance numeric, paid_total numeric)
LANGUAGE sql STABLE
AS $$
  SELECT s.invoice_id, s.balance, s.paid_total
  FROM app.invoice_payment_summaries(p_invoice_ids, NULL) AS s
$$;

CREATE OR REPLACE FUNCTION public.invoice_balances_as_of(p_invoice_ids uuid[], p_day date)
RETURNS TABLE (invoice_id uuid, balance numeric, paid_total numeric)
LANGUAGE sql STABLE
AS $$
  SELECT s.invoice_id,
         CASE WHEN s.status = 'paid'
              THEN least(s.balance, s.paid_after)
              ELSE s.balance END,
         s.paid_total
  FROM app.invoice_payment_summaries(p_invoice_ids, p_day) AS s
  WHERE p_day IS NOT NULL
$$;
