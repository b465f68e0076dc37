-- The aging report counts every invoice and note issued up to its day: the open ones in its tables,
-- all but the cancelled ones in its totals. It never prints a line's texts, a document's contact
-- and bank details, or the party of a document that is paid or cancelled. These read a range of a
-- company's documents as the report needs them: the header's figures and days, the party's
-- envelope only where the document is still open, and each line's numbers in arrays (with its id
-- and position, which the client puts the lines in order by), so that the client reads no
-- envelope it does not show.
--
-- They run as the caller: the tables' own policies keep a driver and another company's member
-- out. Each takes the ids from p_from to p_through (both included) of the documents issued on or
-- before p_day, at most p_limit of them in id order; the client reads ranges of ids side by side.

CREATE INDEX IF NOT EXISTS debit_notes_company_id_idx ON public.debit_notes (company_id, id);
CREATE INDEX IF NOT EXISTS credit_notes_company_id_idx ON public.credit_notes (company_id, id);

CREATE OR REPLACE FUNCTION public.get_aging_invoices(p_day date, p_from uuid, p_through uuid, p_limit integer)
RETURNS TABLE (id uuid, invoice_number text, issue_date date, due_date date, client_name text, status text,
               payment_type text, tax_rate double precision, tax_amount_override double precision,
               total_amount_override double precision, created_at timestamptz, currency text, is_proforma boolean,
               exchange_rates jsonb, exclude_from_analytics boolean, line_id uuid[], line_position integer[],
               line_quantity double precision[],
               line_unit_price double precision[], line_net_amount_override double precision[],
               line_tax_amount_override double precision[], line_tax_rate double precision[],
               line_source_document_number text[])
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
SET jit = off
AS $$
  SELECT d.id, d.invoice_number, d.issue_date, d.due_date,
         CASE WHEN d.status IN ('paid', 'cancelled') THEN '' ELSE d.client_name END,
         d.status, d.payment_type, d.tax_rate, d.tax_amount_override, d.total_amount_override, d.created_at,
         d.currency, d.is_proforma, d.exchange_rates, d.exclude_from_analytics,
         l.id, l.position, l.quantity, l.unit_price, l.net_amount_override, l.tax_amount_override, l.tax_rate,
         l.source_document_number
  FROM public.invoices d
  CROSS JOIN LATERAL (
    SELECT array_agg(x.id) AS id, array_agg(x.position) AS position, array_agg(x.quantity) AS quantity,
           array_agg(x.unit_price) AS unit_price,
           array_agg(x.net_amount_override) AS net_amount_override,
           array_agg(x.tax_amount_override) AS tax_amount_override,
           array_agg(x.tax_rate) AS tax_rate,
           array_agg(x.source_document_number) AS source_document_number
    FROM public.invoice_line_items x
    WHERE x.invoice_id = d.id) l
  WHERE d.company_id = (SELECT app.finance_company_id())
    AND d.id >= p_from AND d.id <= p_through AND d.issue_date <= p_day
  ORDER BY d.id
  LIMIT greatest(p_limit, 0)
$$;
REVOKE ALL ON FUNCTION public.get_aging_invoices(date, uuid, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_aging_invoices(date, uuid, uuid, integer) TO authenticated, service_role;

-- The two note tables have the same shape but for the number's column.
DO $do$
DECLARE
  kind text;
BEGIN
  FOREACH kind IN ARRAY ARRAY['debit', 'credit'] LOOP
    EXECUTE format($f$
      CREATE OR REPLACE FUNCTION public.%1$I(p_day date, p_from uuid, p_through uuid, p_limit integer)
      RETURNS TABLE (id uuid, %2$I text, issue_date date, due_date date, client_name text, status text,
                     payment_type text, tax_rate double precision, tax_amount_override double precision,
                     total_amount_override double precision, created_at timestamptz, currency text,
                     original_invoice_number text, exchange_rates jsonb, line_id uuid[], line_position integer[],
                     line_quantity double precision[],
                     line_unit_price double precision[], line_net_amount_override double precision[],
                     line_tax_amount_override double precision[], line_tax_rate double precision[],
                     line_source_document_number text[])
      LANGUAGE sql STABLE SECURITY INVOKER
      SET search_path = ''
      SET jit = off
      AS $$
        SELECT d.id, d.%2$I, d.issue_date, d.due_date,
               CASE WHEN d.status IN ('paid', 'cancelled') THEN '' ELSE d.client_name END,
               d.status, d.payment_type, d.tax_rate, d.tax_amount_override, d.total_amount_override, d.created_at,
               d.currency, d.original_invoice_number, d.exchange_rates,
               l.id, l.position, l.quantity, l.unit_price, l.net_amount_override, l.tax_amount_override,
               l.tax_rate, l.source_document_number
        FROM public.%3$I d
        CROSS JOIN LATERAL (
          SELECT array_agg(x.id) AS id, array_agg(x.position) AS position, array_agg(x.quantity) AS quantity,
                 array_agg(x.unit_price) AS unit_price,
                 array_agg(x.net_amount_override) AS net_amount_override,
                 array_agg(x.tax_amount_override) AS tax_amount_override,
                 array_agg(x.tax_rate) AS tax_rate,
                 array_agg(x.source_document_number) AS source_document_number
          FROM public.%4$I x
          WHERE x.%5$I = d.id) l
        WHERE d.company_id = (SELECT app.finance_company_id())
          AND d.id >= p_from AND d.id <= p_through AND d.issue_date <= p_day
        ORDER BY d.id
        LIMIT greatest(p_limit, 0)
      $$$f$, 'get_aging_' || kind || '_notes', kind || '_note_number', kind || '_notes',
      kind || '_note_line_items', kind || '_note_id');
    EXECUTE format('REVOKE ALL ON FUNCTION public.%I(date, uuid, uuid, integer) FROM PUBLIC, anon',
                   'get_aging_' || kind || '_notes');
    EXECUTE format('GRANT EXECUTE ON FUNCTION public.%I(date, uuid, uuid, integer) TO authenticated, service_role',
                   'get_aging_' || kind || '_notes');
  END LOOP;
END
$do$;
