-- The payment summaries of many invoices (5911) with each invoice's total summed over the batch's
-- lines at once. The total was finance_payable_total over the invoice's whole line rows turned
-- into JSON, one call per invoice: building the JSON (each line's envelopes included) and the
-- call itself were four fifths of a summary's time, and an aging report of a hundred thousand
-- invoices waited seconds on them. The rule is finance_payable_total's (2215), term for term, over
-- the columns it reads from the JSON: the overrides, quantities, prices and rates are the same
-- double precision values there (a float's text form reads back as the same float), the sums run
-- in the lines' position order, and no lines sum to zero. The notes, few per invoice, still go
-- through finance_payable_total. Everything else is as in 5911.
CREATE OR REPLACE FUNCTION app.invoice_payment_summaries(p_invoice_ids uuid[], p_day date)
RETURNS TABLE (invoice_id uuid, status text, invoice_total numeric, adjusted_total numeric, paid_total numeric,
               paid_after numeric, balance numeric, overpaid numeric, unmatched_currency_notes integer,
               adjustments jsonb)
LANGUAGE sql STABLE
AS $$
  WITH asked AS (
    SELECT i.id, i.company_id, i.status, i.payment_type, i.currency, i.invoice_number, i.tax_rate,
           i.tax_amount_override, i.total_amount_override
    FROM public.invoices i
    WHERE i.id = ANY (p_invoice_ids) AND i.company_id = app.finance_company_id()
  ), sums AS (
    SELECT inv.id,
           coalesce(sum(l.net ORDER BY l.position), 0) AS subtotal,
           coalesce(bool_or(l.tax_override IS NOT NULL OR l.own_rate), false) AS per_line,
           coalesce(sum(coalesce(l.tax_override, l.net * (CASE WHEN l.own_rate THEN l.rate ELSE inv.tax_rate END) / 100)
                        ORDER BY l.position), 0) AS line_tax
    FROM asked inv
    LEFT JOIN (
      SELECT x.invoice_id,
             coalesce(x.net_amount_override, coalesce(x.quantity, 0) * coalesce(x.unit_price, 0)) AS net,
             x.tax_amount_override AS tax_override, x.tax_rate AS rate,
             x.source_document_number IS NOT NULL AND x.tax_rate IS NOT NULL AS own_rate,
             coalesce(x.position, 0) AS position
      FROM public.invoice_line_items x
      WHERE x.invoice_id = ANY (p_invoice_ids)
    ) l ON l.invoice_id = inv.id
    GROUP BY inv.id
  ), batch AS (
    SELECT inv.id, inv.company_id, inv.status, inv.payment_type, inv.currency,
           app.to_cents_amount(coalesce(inv.total_amount_override,
             s.subtotal + coalesce(inv.tax_amount_override,
                                   CASE WHEN s.per_line THEN s.line_tax ELSE s.subtotal * (inv.tax_rate / 100) END)))
             AS invoice_total,
           lower(regexp_replace(btrim(inv.invoice_number), '\s+', ' ', 'g')) AS number_key
    FROM asked inv
    JOIN sums s ON s.id = inv.id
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
