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

-- The three tables differ in the number's column, the lines' table and a few columns of their own.
DO $do$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('get_aging_invoices', 'invoices', 'invoice_number', 'invoice_line_items', 'invoice_id',
       'is_proforma boolean, exclude_from_analytics boolean', 'd.is_proforma, d.exclude_from_analytics'),
      ('get_aging_debit_notes', 'debit_notes', 'debit_note_number', 'debit_note_line_items', 'debit_note_id',
       'original_invoice_number text', 'd.original_invoice_number'),
      ('get_aging_credit_notes', 'credit_notes', 'credit_note_number', 'credit_note_line_items', 'credit_note_id',
       'original_invoice_number text', 'd.original_invoice_number'))
    AS v (name, documents, number_column, lines, parent_column, own_columns, own_values)
  LOOP
    EXECUTE format($f$
      CREATE OR REPLACE FUNCTION public.%1$I(p_day date, p_from uuid, p_through uuid, p_limit integer)
      RETURNS TABLE (id uuid, %3$I text, issue_date date, due_date date, client_name text, status text,
                     payment_type text, tax_rate double precision, tax_amount_override double precision,
                     total_amount_override double precision, created_at timestamptz, currency text,
                     exchange_rates jsonb, %6$s, line_id uuid[], line_position integer[],
                     line_quantity double precision[], line_unit_price double precision[],
                     line_net_amount_override double precision[], line_tax_amount_override double precision[],
                     line_tax_rate double precision[], line_source_document_number text[])
      LANGUAGE sql STABLE SECURITY INVOKER
      SET search_path = ''
      SET jit = off
      AS $$
        SELECT d.id, d.%3$I, d.issue_date, d.due_date,
               CASE WHEN d.status IN ('paid', 'cancelled') THEN '' ELSE d.client_name END,
               d.status, d.payment_type, d.tax_rate, d.tax_amount_override, d.total_amount_override, d.created_at,
               d.currency, d.exchange_rates, %7$s,
               l.id, l.position, l.quantity, l.unit_price, l.net_amount_override, l.tax_amount_override,
               l.tax_rate, l.source_document_number
        FROM public.%2$I d
        CROSS JOIN LATERAL (
          SELECT array_agg(x.id) AS id, array_agg(x.position) AS position, array_agg(x.quantity) AS quantity,
                 array_agg(x.unit_price) AS unit_price, array_agg(x.net_amount_override) AS net_amount_override,
                 array_agg(x.tax_amount_override) AS tax_amount_override, array_agg(x.tax_rate) AS tax_rate,
                 array_agg(x.source_document_number) AS source_document_number
          FROM public.%4$I x
          WHERE x.%5$I = d.id) l
        WHERE d.company_id = (SELECT app.finance_company_id())
          AND d.id >= p_from AND d.id <= p_through AND d.issue_date <= p_day
        ORDER BY d.id
        LIMIT greatest(p_limit, 0)
      $$$f$, t.name, t.documents, t.number_column, t.lines, t.parent_column, t.own_columns, t.own_values);
    EXECUTE format('REVOKE ALL ON FUNCTION public.%I(date, uuid, uuid, integer) FROM PUBLIC, anon', t.name);
    EXECUTE format('GRANT EXECUTE ON FUNCTION public.%I(date, uuid, uuid, integer) TO authenticated, service_role',
                   t.name);
  END LOOP;
END
$do$;
