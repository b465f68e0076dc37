-- The aging report kept to a truck shares each document by its lines' vehicles, texts (the
-- plates they name), item types and work orders, and by the invoice's own work orders. The aging
-- reads take p_truck: with it, a row also carries those (each line's description as its
-- envelope); without it, they are null and a row is what it was. Everything else is as before:
-- the caller's own rights, the party only where the document is open, ranges of ids in id order.

DROP FUNCTION IF EXISTS public.get_aging_invoices(date, uuid, uuid, integer);
DROP FUNCTION IF EXISTS public.get_aging_debit_notes(date, uuid, uuid, integer);
DROP FUNCTION IF EXISTS public.get_aging_credit_notes(date, uuid, uuid, integer);

DO $do$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('get_aging_invoices', 'invoices', 'invoice_number', 'invoice_line_items', 'invoice_id',
       'is_proforma boolean, exclude_from_analytics boolean, trip_ids text[], primary_trip_id text',
       'd.is_proforma, d.exclude_from_analytics, CASE WHEN p_truck THEN d.trip_ids END, '
       'CASE WHEN p_truck THEN d.primary_trip_id END'),
      ('get_aging_debit_notes', 'debit_notes', 'debit_note_number', 'debit_note_line_items', 'debit_note_id',
       'original_invoice_number text', 'd.original_invoice_number'),
      ('get_aging_credit_notes', 'credit_notes', 'credit_note_number', 'credit_note_line_items', 'credit_note_id',
       'original_invoice_number text', 'd.original_invoice_number'))
    AS v (name, documents, number_column, lines, parent_column, own_columns, own_values)
  LOOP
    EXECUTE format($f$
      CREATE FUNCTION public.%1$I(p_day date, p_from uuid, p_through uuid, p_limit integer, p_truck boolean)
      RETURNS TABLE (id uuid, %3$I text, issue_date date, due_date date, client_name text, status text,
                     payment_type text, tax_rate double precision, tax_amount_override double precision,
                     total_amount_override double precision, created_at timestamptz, currency text,
                     exchange_rates jsonb, %6$s, line_id uuid[], line_position integer[],
                     line_quantity double precision[], line_unit_price double precision[],
                     line_net_amount_override double precision[], line_tax_amount_override double precision[],
                     line_tax_rate double precision[], line_source_document_number text[],
                     line_vehicle text[], line_item_type text[], line_description text[], line_trip_id text[])
      LANGUAGE sql STABLE SECURITY INVOKER
      SET search_path = ''
      SET jit = off
      AS $$
        SELECT d.id, d.%3$I, d.issue_date, d.due_date,
               CASE WHEN d.status IN ('paid', 'cancelled') THEN '' ELSE d.client_name END,
               d.status, d.payment_type, d.tax_rate, d.tax_amount_override, d.total_amount_override, d.created_at,
               d.currency, d.exchange_rates, %7$s,
               l.id, l.position, l.quantity, l.unit_price, l.net_amount_override, l.tax_amount_override,
               l.tax_rate, l.source_document_number, l.vehicle, l.item_type, l.description, l.trip_id
        FROM public.%2$I d
        CROSS JOIN LATERAL (
          SELECT array_agg(x.id) AS id, array_agg(x.position) AS position, array_agg(x.quantity) AS quantity,
                 array_agg(x.unit_price) AS unit_price, array_agg(x.net_amount_override) AS net_amount_override,
                 array_agg(x.tax_amount_override) AS tax_amount_override, array_agg(x.tax_rate) AS tax_rate,
                 array_agg(x.source_document_number) AS source_document_number,
                 CASE WHEN p_truck THEN array_agg(x.vehicle) END AS vehicle,
                 CASE WHEN p_truck THEN array_agg(x.item_type) END AS item_type,
                 CASE WHEN p_truck THEN array_agg(x.description) END AS description,
                 CASE WHEN p_truck THEN array_agg(x.trip_id) END AS trip_id
          FROM public.%4$I x
          WHERE x.%5$I = d.id) l
        WHERE d.company_id = (SELECT app.finance_company_id())
          AND d.id >= p_from AND d.id <= p_through AND d.issue_date <= p_day
        ORDER BY d.id
        LIMIT greatest(p_limit, 0)
      $$$f$, t.name, t.documents, t.number_column, t.lines, t.parent_column, t.own_columns, t.own_values);
    EXECUTE format('REVOKE ALL ON FUNCTION public.%I(date, uuid, uuid, integer, boolean) FROM PUBLIC, anon', t.name);
    EXECUTE format('GRANT EXECUTE ON FUNCTION public.%I(date, uuid, uuid, integer, boolean) TO authenticated, service_role',
                   t.name);
  END LOOP;
END
$do$;
