-- The documents of a kind that the invoicing table's column filters can keep, newest first, as
-- the backend can tell from the plain columns: the kinds, statuses, payment types and numbers
-- chosen, and the days of issue, of payment and of creation (Sofia days) within their ranges. A
-- filter of another column narrows nothing here: the client decides those on the rows it reads.
-- Before, applying a filter read the whole list page after page.

CREATE OR REPLACE FUNCTION public.get_finance_filtered_document_candidates(p_company_id uuid, p_kind text,
    p_filters json, p_before_created_at timestamptz DEFAULT NULL, p_before_id uuid DEFAULT NULL,
    p_limit integer DEFAULT 100)
RETURNS TABLE (id uuid, created_at timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
DECLARE
  tab text := app.finance_document_table(p_kind);
  cap integer := greatest(1, least(coalesce(p_limit, 100), 1000));
  kind_label text := CASE p_kind WHEN 'invoice' THEN 'Invoice' WHEN 'debit_note' THEN 'Debit Note' ELSE 'Credit Note' END;
  number_column text := CASE p_kind WHEN 'invoice' THEN 'invoice_number' WHEN 'debit_note' THEN 'debit_note_number'
    ELSE 'credit_note_number' END;
  filters json := coalesce(p_filters, '{}'::json);
  kinds text[];
  statuses text[];
  payment_types text[];
  numbers text[];
BEGIN
  PERFORM app.require_finance_member(p_company_id);
  IF json_typeof(filters) IS DISTINCT FROM 'object' THEN
    RAISE EXCEPTION 'The filters are not an object' USING ERRCODE = '22023';
  END IF;
  SELECT array_agg(v) INTO kinds FROM json_array_elements_text(coalesce(filters -> 'documentType', '[]'::json)) AS v;
  IF kinds IS NOT NULL AND NOT kind_label = ANY (kinds) THEN
    RETURN;
  END IF;
  SELECT array_agg(v) INTO statuses FROM json_array_elements_text(coalesce(filters -> 'status', '[]'::json)) AS v;
  SELECT array_agg(v) INTO payment_types FROM json_array_elements_text(coalesce(filters -> 'paymentType', '[]'::json)) AS v;
  SELECT array_agg(v) INTO numbers FROM json_array_elements_text(coalesce(filters -> 'invoiceNumber', '[]'::json)) AS v;
  -- A credit note without a due day is due on its issue day, one without a payment type a credit.
  RETURN QUERY EXECUTE format(
    'SELECT d.id, d.created_at FROM public.%1$I d'
    ' WHERE d.company_id = $1'
    '   AND ($2 IS NULL OR (d.created_at, d.id) < ($2, coalesce($3, ''ffffffff-ffff-ffff-ffff-ffffffffffff''::uuid)))'
    '   AND ($4::text[] IS NULL OR d.status = ANY ($4))'
    '   AND ($5::text[] IS NULL OR coalesce(d.payment_type, ''credit'') = ANY ($5))'
    '   AND ($6::text[] IS NULL OR d.%2$I = ANY ($6))'
    '   AND ($7::date IS NULL OR d.issue_date >= $7) AND ($8::date IS NULL OR d.issue_date <= $8)'
    '   AND ($9::date IS NULL OR coalesce(d.due_date, d.issue_date) >= $9)'
    '   AND ($10::date IS NULL OR coalesce(d.due_date, d.issue_date) <= $10)'
    '   AND ($11::date IS NULL OR d.created_at >= ($11::timestamp AT TIME ZONE ''Europe/Sofia''))'
    '   AND ($12::date IS NULL OR d.created_at < (($12 + 1)::timestamp AT TIME ZONE ''Europe/Sofia''))'
    ' ORDER BY d.created_at DESC, d.id DESC LIMIT $13', tab, number_column)
    USING p_company_id, p_before_created_at, p_before_id, statuses, payment_types, numbers,
      (filters #>> '{issueDate,from}')::date, (filters #>> '{issueDate,to}')::date,
      (filters #>> '{dueDate,from}')::date, (filters #>> '{dueDate,to}')::date,
      (filters #>> '{createdAt,from}')::date, (filters #>> '{createdAt,to}')::date, cap;
END
$$;
REVOKE ALL ON FUNCTION public.get_finance_filtered_document_candidates(uuid, text, json, timestamptz, uuid, integer)
  FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_finance_filtered_document_candidates(uuid, text, json, timestamptz, uuid, integer)
  TO authenticated, service_role;
