-- Payments recorded against an invoice, and the invoice's payment summary. Payments are written
-- only through record_invoice_payment and void_invoice_payment; a voided payment stays in the
-- table. Amounts are major units with two decimals; reference and note are envelopes.

CREATE TABLE IF NOT EXISTS public.invoice_payments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    invoice_id uuid NOT NULL REFERENCES public.invoices (id) ON DELETE CASCADE,
    user_id uuid,
    request_id text NOT NULL CHECK (btrim(request_id) <> ''),
    paid_on date NOT NULL,
    amount numeric(14, 2) NOT NULL CHECK (amount > 0),
    currency text NOT NULL CHECK (currency ~ '^[A-Z]{3}$'),
    method text NOT NULL CHECK (method IN ('bank_transfer', 'cash', 'card', 'other')),
    reference text,                          -- envelope
    note text,                               -- envelope
    voided_at timestamptz,
    voided_by uuid,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT invoice_payments_request_unique UNIQUE (invoice_id, request_id)
);
CREATE INDEX IF NOT EXISTS invoice_payments_invoice_idx ON public.invoice_payments (invoice_id, paid_on DESC, created_at DESC);

SELECT app.install_row_triggers('public.invoice_payments', fill_company => false);
ALTER TABLE public.invoice_payments ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS invoice_payments_company ON public.invoice_payments;
CREATE POLICY invoice_payments_company ON public.invoice_payments FOR SELECT TO authenticated
    USING (company_id = (SELECT app.finance_company_id()));
REVOKE ALL ON public.invoice_payments FROM anon, authenticated;
GRANT SELECT ON public.invoice_payments TO authenticated;
GRANT ALL ON public.invoice_payments TO service_role;
SELECT realtime.publish('public.invoice_payments');
SELECT app.enable_audit_trail('public.invoice_payments', entity_type => 'invoice_payment', feature => 'finance',
                              parent_entity_type => 'invoice', parent_column => 'invoice_id');

-- The amount payable of a document by the client's rules: the total override, else the lines'
-- net amounts plus the tax (the tax override; else, when a line carries its own tax, the lines'
-- taxes; else the subtotal at the document's rate). `lines` holds the line rows as objects.
CREATE OR REPLACE FUNCTION app.finance_payable_total(tax_rate double precision, tax_override double precision,
                                                     total_override double precision, lines jsonb)
RETURNS double precision
LANGUAGE sql IMMUTABLE
AS $$
  WITH l AS (
    SELECT coalesce((e ->> 'net_amount_override')::float8,
                    coalesce((e ->> 'quantity')::float8, 0) * coalesce((e ->> 'unit_price')::float8, 0)) AS net,
           (e ->> 'tax_amount_override')::float8 AS tax_override,
           (e ->> 'tax_rate')::float8 AS rate,
           e ->> 'source_document_number' IS NOT NULL AND e ->> 'tax_rate' IS NOT NULL AS own_rate,
           coalesce((e ->> 'position')::integer, 0) AS position
    FROM jsonb_array_elements(coalesce(lines, '[]'::jsonb)) AS e
  ), totals AS (
    SELECT coalesce(sum(net ORDER BY position), 0) AS subtotal,
           coalesce(bool_or(l.tax_override IS NOT NULL OR own_rate), false) AS per_line,
           coalesce(sum(coalesce(l.tax_override, net * (CASE WHEN own_rate THEN rate ELSE tax_rate END) / 100)
                        ORDER BY position), 0) AS line_tax
    FROM l
  )
  SELECT coalesce(total_override,
                  subtotal + coalesce(tax_override, CASE WHEN per_line THEN line_tax ELSE subtotal * (tax_rate / 100) END))
  FROM totals
$$;
GRANT EXECUTE ON FUNCTION app.finance_payable_total(double precision, double precision, double precision, jsonb)
    TO authenticated, service_role;

-- Major units rounded to the cent, halves away from zero.
CREATE OR REPLACE FUNCTION app.to_cents_amount(value double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
  SELECT round(value::numeric, 2)
$$;

-- The summary of one invoice, read by the caller's rights. Notes are linked by their original
-- invoice number (trimmed, case and runs of blanks ignored) and their direction; a note in another
-- currency is only counted, never added.
CREATE OR REPLACE FUNCTION app.invoice_payment_summary_of(p_invoice_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  inv public.invoices;
  invoice_total numeric;
  adjusted numeric;
  paid numeric;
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
    UNION ALL
    SELECT d.id, d.debit_note_number, d.issue_date, d.currency, 'debit', d.created_at,
           app.to_cents_amount(app.finance_payable_total(d.tax_rate, d.tax_amount_override, d.total_amount_override,
             (SELECT coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) FROM public.debit_note_line_items l
               WHERE l.debit_note_id = d.id)))
    FROM public.debit_notes d
    WHERE d.company_id = inv.company_id AND d.status <> 'cancelled'
      AND lower(regexp_replace(btrim(coalesce(d.original_invoice_number, '')), '\s+', ' ', 'g')) = number_key
      AND d.payment_type = inv.payment_type
  )
  SELECT coalesce(jsonb_agg(jsonb_build_object('id', n.id, 'number', n.number, 'issueDate', n.issue_date,
                                               'amount', n.amount, 'kind', n.kind)
                            ORDER BY n.issue_date, n.created_at, n.id) FILTER (WHERE n.currency = inv.currency), '[]'::jsonb),
         invoice_total + coalesce(sum(CASE n.kind WHEN 'debit' THEN n.amount ELSE -n.amount END)
                                  FILTER (WHERE n.currency = inv.currency), 0),
         count(*) FILTER (WHERE n.currency <> inv.currency)
    INTO adjustments, adjusted, unmatched
  FROM notes n;

  SELECT coalesce(sum(p.amount), 0) INTO paid
  FROM public.invoice_payments p WHERE p.invoice_id = inv.id AND p.voided_at IS NULL;

  RETURN jsonb_build_object('invoiceTotal', invoice_total, 'adjustedTotal', adjusted, 'paidTotal', paid,
                            'balance', greatest(adjusted - paid, 0), 'overpaid', greatest(paid - adjusted, 0),
                            'unmatchedCurrencyNotes', unmatched, 'adjustments', adjustments);
END
$$;
REVOKE ALL ON FUNCTION app.invoice_payment_summary_of(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.invoice_payment_summary_of(uuid) TO authenticated;

CREATE OR REPLACE FUNCTION public.invoice_payment_summary(p_invoice_id uuid) RETURNS jsonb
LANGUAGE sql STABLE
AS $$
  SELECT app.invoice_payment_summary_of(p_invoice_id)
$$;
REVOKE ALL ON FUNCTION public.invoice_payment_summary(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.invoice_payment_summary(uuid) TO authenticated;

-- Paid at a balance of 0; back to open (overdue when due before today in Sofia) when a void
-- leaves something to pay.
CREATE OR REPLACE FUNCTION app.settle_invoice_status(p_invoice_id uuid) RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  summary jsonb := app.invoice_payment_summary_of(p_invoice_id);
  inv public.invoices;
BEGIN
  SELECT * INTO inv FROM public.invoices WHERE id = p_invoice_id;
  IF (summary ->> 'balance')::numeric = 0 AND inv.status <> 'paid' THEN
    UPDATE public.invoices SET status = 'paid' WHERE id = p_invoice_id;
  ELSIF (summary ->> 'balance')::numeric > 0 AND inv.status = 'paid' THEN
    UPDATE public.invoices
       SET status = CASE WHEN inv.due_date < app.today_sofia() THEN 'overdue'
                         WHEN inv.payment_type = 'credit' THEN 'received' ELSE 'sent' END
     WHERE id = p_invoice_id;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.settle_invoice_status(uuid) FROM PUBLIC;

-- Records one payment. A repeated request id answers the payment it recorded. The invoice must be
-- the caller's, neither a pro forma nor cancelled, and the payment in its currency.
CREATE OR REPLACE FUNCTION public.record_invoice_payment(
    p_invoice_id uuid, p_request_id text, p_paid_on date, p_amount numeric, p_currency text,
    p_method text, p_reference text, p_note text)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  caller uuid := auth.uid();
  company uuid := app.finance_company_id();
  inv public.invoices;
  earlier public.invoice_payments;
  stored public.invoice_payments;
BEGIN
  IF caller IS NULL OR company IS NULL THEN
    RAISE EXCEPTION 'Only finance members of a company record payments' USING ERRCODE = '42501';
  END IF;
  SELECT * INTO inv FROM public.invoices i WHERE i.id = p_invoice_id AND i.company_id = company FOR UPDATE;
  IF inv.id IS NULL THEN
    RAISE EXCEPTION 'The invoice does not exist' USING ERRCODE = 'P0002';
  END IF;
  IF coalesce(btrim(p_request_id), '') = '' THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO earlier FROM public.invoice_payments p WHERE p.invoice_id = inv.id AND p.request_id = p_request_id;
  IF earlier.id IS NOT NULL THEN
    RETURN to_jsonb(earlier) - 'company_id';
  END IF;
  IF inv.is_proforma OR inv.status = 'cancelled' THEN
    RAISE EXCEPTION 'Payments cannot be recorded on a pro forma or cancelled invoice' USING ERRCODE = '22023';
  END IF;
  IF p_amount IS NULL OR p_amount <= 0 OR p_amount <> round(p_amount, 2) THEN
    RAISE EXCEPTION 'The amount must be positive, in cents' USING ERRCODE = '22023';
  END IF;
  IF p_currency IS DISTINCT FROM inv.currency THEN
    RAISE EXCEPTION 'A payment must be in the invoice currency %', inv.currency USING ERRCODE = '22023';
  END IF;
  IF p_paid_on IS NULL THEN
    RAISE EXCEPTION 'A payment date is required' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.invoice_payments (company_id, invoice_id, user_id, request_id, paid_on, amount, currency,
                                       method, reference, note)
  VALUES (company, inv.id, caller, p_request_id, p_paid_on, p_amount, p_currency, p_method, p_reference, p_note)
  RETURNING * INTO stored;
  PERFORM app.settle_invoice_status(inv.id);
  RETURN to_jsonb(stored) - 'company_id';
END
$$;
REVOKE ALL ON FUNCTION public.record_invoice_payment(uuid, text, date, numeric, text, text, text, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.record_invoice_payment(uuid, text, date, numeric, text, text, text, text) TO authenticated;

-- Voids one payment (a second void changes nothing).
CREATE OR REPLACE FUNCTION public.void_invoice_payment(p_payment_id uuid) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.finance_company_id();
  stored public.invoice_payments;
BEGIN
  IF auth.uid() IS NULL OR company IS NULL THEN
    RAISE EXCEPTION 'Only finance members of a company void payments' USING ERRCODE = '42501';
  END IF;
  PERFORM 1 FROM public.invoices i JOIN public.invoice_payments p ON p.invoice_id = i.id
   WHERE p.id = p_payment_id AND p.company_id = company FOR UPDATE OF i;
  UPDATE public.invoice_payments p SET voided_at = now(), voided_by = auth.uid()
   WHERE p.id = p_payment_id AND p.company_id = company AND p.voided_at IS NULL;
  SELECT * INTO stored FROM public.invoice_payments p WHERE p.id = p_payment_id AND p.company_id = company;
  IF stored.id IS NULL THEN
    RAISE EXCEPTION 'The payment does not exist' USING ERRCODE = 'P0002';
  END IF;
  PERFORM app.settle_invoice_status(stored.invoice_id);
  RETURN to_jsonb(stored) - 'company_id';
END
$$;
REVOKE ALL ON FUNCTION public.void_invoice_payment(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.void_invoice_payment(uuid) TO authenticated;
