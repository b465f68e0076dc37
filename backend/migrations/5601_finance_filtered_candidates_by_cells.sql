-- The invoicing table's column filters also narrow on the backend by the client, the vehicles,
-- the categories and the gross amount: "clientTokens" and "vehicleTokens" (the keyed tokens of
-- the chosen names and plates, with "withoutVehicle" when the empty value is chosen), "total",
-- "subtotal" and "vat" (the amount cells' texts) and "categoryTypes" (the lines' item types, the empty text for a
-- document without any), and "workOrderLink" ("linked": the document or one of its lines names a
-- work order; "unlinked": none does). A document whose cells are not stored yet is always a
-- candidate for the tokens and amounts; the client still decides every row it reads. The other
-- keys are as before.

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
  lines_table text := CASE p_kind WHEN 'invoice' THEN 'invoice_line_items' WHEN 'debit_note' THEN 'debit_note_line_items'
    ELSE 'credit_note_line_items' END;
  owner_column text := CASE p_kind WHEN 'invoice' THEN 'invoice_id' WHEN 'debit_note' THEN 'debit_note_id'
    ELSE 'credit_note_id' END;
  filters json := coalesce(p_filters, '{}'::json);
  kinds text[];
  statuses text[];
  payment_types text[];
  numbers text[];
  clients bigint[];
  plates bigint[];
  without_plate boolean;
  totals text[];
  nets text[];
  vats text[];
  categories text[];
  source text;
  cell_conditions text := '';
  category_condition text := '';
  links text[];
  link_test text;
  link_condition text := '';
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
  SELECT array_agg(v::bigint) INTO clients FROM json_array_elements_text(coalesce(filters -> 'clientTokens', '[]'::json)) AS v;
  SELECT array_agg(v::bigint) INTO plates FROM json_array_elements_text(coalesce(filters -> 'vehicleTokens', '[]'::json)) AS v;
  without_plate := coalesce((filters ->> 'withoutVehicle')::boolean, false);
  SELECT array_agg(v) INTO totals FROM json_array_elements_text(coalesce(filters -> 'total', '[]'::json)) AS v;
  SELECT array_agg(v) INTO nets FROM json_array_elements_text(coalesce(filters -> 'subtotal', '[]'::json)) AS v;
  SELECT array_agg(v) INTO vats FROM json_array_elements_text(coalesce(filters -> 'vat', '[]'::json)) AS v;
  SELECT array_agg(v) INTO categories FROM json_array_elements_text(coalesce(filters -> 'categoryTypes', '[]'::json)) AS v;
  SELECT array_agg(v) INTO links FROM json_array_elements_text(coalesce(filters -> 'workOrderLink', '[]'::json)) AS v;

  -- The cells' conditions hold on the stored cells; without any, every document is a source.
  IF clients IS NOT NULL THEN
    cell_conditions := cell_conditions || ' AND k.client = ANY ($14)';
  END IF;
  IF plates IS NOT NULL OR without_plate THEN
    cell_conditions := cell_conditions
      || ' AND (k.vehicles && coalesce($15, ''{}''::bigint[]) OR ($16 AND cardinality(k.vehicles) = 0))';
  END IF;
  IF totals IS NOT NULL THEN
    cell_conditions := cell_conditions || ' AND k.total_text = ANY ($17)';
  END IF;
  IF nets IS NOT NULL THEN
    cell_conditions := cell_conditions || ' AND k.net_text = ANY ($20)';
  END IF;
  IF vats IS NOT NULL THEN
    cell_conditions := cell_conditions || ' AND k.vat_text = ANY ($21)';
  END IF;
  IF cell_conditions = '' THEN
    source := format('SELECT x.* FROM public.%I x WHERE x.company_id = $1', tab);
  ELSE
    source := format(
      'SELECT x.* FROM app.finance_document_search_tokens k JOIN public.%1$I x ON x.id = k.document_id'
      ' WHERE k.kind = $19 AND k.company_id = $1 AND k.client IS NOT NULL AND x.company_id = $1%2$s', tab, cell_conditions);
    -- The documents without cells, looked for only when there are some.
    IF app.finance_documents_without_cells(p_company_id, p_kind) THEN
      source := source || format(
        ' UNION ALL'
        ' SELECT x.* FROM public.%1$I x WHERE x.company_id = $1 AND NOT EXISTS ('
        '   SELECT 1 FROM app.finance_document_search_tokens k'
        '   WHERE k.kind = $19 AND k.document_id = x.id AND k.client IS NOT NULL)', tab);
    END IF;
  END IF;
  IF categories IS NOT NULL THEN
    category_condition := format(
      ' AND (d.id IN (SELECT l.%2$I FROM public.%1$I l WHERE l.company_id = $1'
      '              AND app.finance_line_category(l.item_type) = ANY ($18))'
      '      OR ('''' = ANY ($18) AND NOT EXISTS (SELECT 1 FROM public.%1$I l WHERE l.%2$I = d.id'
      '              AND app.finance_line_category(l.item_type) IS NOT NULL)))', lines_table, owner_column);
    IF NOT '' = ANY (categories) THEN
      category_condition := format(
        ' AND d.id IN (SELECT l.%2$I FROM public.%1$I l WHERE l.company_id = $1'
        '              AND app.finance_line_category(l.item_type) = ANY ($18))', lines_table, owner_column);
    END IF;
  END IF;
  -- Linked: a work order named by the invoice itself or by one of the document's lines.
  IF links IS NOT NULL AND ('linked' = ANY (links)) IS DISTINCT FROM ('unlinked' = ANY (links)) THEN
    -- A work order's id counts when it holds more than blanks.
    link_test := format('EXISTS (SELECT 1 FROM public.%1$I l WHERE l.%2$I = d.id AND l.trip_id ~ ''\S'')',
                        lines_table, owner_column);
    IF p_kind = 'invoice' THEN
      link_test := 'EXISTS (SELECT 1 FROM unnest(d.trip_ids) AS t(trip) WHERE t.trip ~ ''\S'')'
        || ' OR coalesce(d.primary_trip_id, '''') ~ ''\S'' OR ' || link_test;
    END IF;
    link_condition := CASE WHEN 'linked' = ANY (links) THEN ' AND (' || link_test || ')'
                           ELSE ' AND NOT (' || link_test || ')' END;
  END IF;
  -- A credit note without a due day is due on its issue day, one without a payment type a credit.
  RETURN QUERY EXECUTE format(
    'SELECT d.id, d.created_at FROM (%3$s) d'
    ' WHERE ($2 IS NULL OR (d.created_at, d.id) < ($2, coalesce($3, ''ffffffff-ffff-ffff-ffff-ffffffffffff''::uuid)))'
    '   AND ($4::text[] IS NULL OR d.status = ANY ($4))'
    '   AND ($5::text[] IS NULL OR coalesce(d.payment_type, ''credit'') = ANY ($5))'
    '   AND ($6::text[] IS NULL OR d.%2$I = ANY ($6))'
    '   AND ($7::date IS NULL OR d.issue_date >= $7) AND ($8::date IS NULL OR d.issue_date <= $8)'
    '   AND ($9::date IS NULL OR coalesce(d.due_date, d.issue_date) >= $9)'
    '   AND ($10::date IS NULL OR coalesce(d.due_date, d.issue_date) <= $10)'
    '   AND ($11::date IS NULL OR d.created_at >= ($11::timestamp AT TIME ZONE ''Europe/Sofia''))'
    '   AND ($12::date IS NULL OR d.created_at < (($12 + 1)::timestamp AT TIME ZONE ''Europe/Sofia''))'
    '%4$s%5$s'
    ' ORDER BY d.created_at DESC, d.id DESC LIMIT $13', tab, number_column, source, category_condition, link_condition)
    USING p_company_id, p_before_created_at, p_before_id, statuses, payment_types, numbers,
      (filters #>> '{issueDate,from}')::date, (filters #>> '{issueDate,to}')::date,
      (filters #>> '{dueDate,from}')::date, (filters #>> '{dueDate,to}')::date,
      (filters #>> '{createdAt,from}')::date, (filters #>> '{createdAt,to}')::date, cap,
      clients, plates, without_plate, totals, categories, p_kind, nets, vats;
END
$$;
