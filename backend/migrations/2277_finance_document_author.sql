-- The header of a saved document may carry user_id, the signed-in user, as the application's
-- creation header does: the caller's own id is taken (the author is the caller either way), another
-- user's is refused with 42501, as a row naming another company is. Otherwise as in 2216.
CREATE OR REPLACE FUNCTION public.save_finance_document(
    p_kind text, p_header jsonb, p_items jsonb, p_request_id text, p_id uuid DEFAULT NULL,
    p_expected_updated_at timestamptz DEFAULT NULL, p_expected_user_id uuid DEFAULT NULL,
    p_expected_company_id uuid DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  caller uuid := auth.uid();
  company uuid := app.current_company_id();
  k record;
  header jsonb;
  key text;
  columns text;
  assignments text;
  doc_id uuid;
  stored_updated timestamptz;
  stored_type text;
  number text;
  direction text;
  earlier public.finance_document_requests;
  taken boolean;
BEGIN
  SELECT * INTO k FROM app.finance_document_kind(p_kind);
  IF caller IS NULL OR company IS NULL OR app.current_member_role() IS NOT DISTINCT FROM 'driver' THEN
    RAISE EXCEPTION 'Only finance members of a company save finance documents' USING ERRCODE = '42501';
  END IF;
  IF p_expected_user_id IS DISTINCT FROM caller
     OR (p_expected_company_id IS NOT NULL AND p_expected_company_id IS DISTINCT FROM company) THEN
    RAISE EXCEPTION 'The account changed while the document was prepared' USING ERRCODE = '40001';
  END IF;
  IF p_header IS NULL OR jsonb_typeof(p_header) <> 'object' THEN
    RAISE EXCEPTION 'The header must be an object' USING ERRCODE = '22023';
  END IF;
  IF p_items IS NULL OR jsonb_typeof(p_items) <> 'array'
     OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_items) AS e WHERE jsonb_typeof(e) <> 'object') THEN
    RAISE EXCEPTION 'The items must be an array of objects' USING ERRCODE = '22023';
  END IF;
  IF coalesce(btrim(p_request_id), '') = '' THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  IF jsonb_array_length(p_items) > app.max_document_lines() THEN
    RAISE EXCEPTION 'A document carries at most % lines', app.max_document_lines() USING ERRCODE = '22023';
  END IF;
  SELECT n INTO key FROM unnest(app.finance_header_amounts()) AS n WHERE NOT app.is_finance_amount(p_header -> n) LIMIT 1;
  IF key IS NOT NULL THEN
    RAISE EXCEPTION '% must be a finite number between -1000000000000 and 1000000000000', key USING ERRCODE = '22023';
  END IF;
  SELECT n INTO key FROM jsonb_array_elements(p_items) AS e, unnest(app.finance_line_amounts()) AS n
   WHERE NOT app.is_finance_amount(e -> n) LIMIT 1;
  IF key IS NOT NULL THEN
    RAISE EXCEPTION 'The line''s % must be a finite number between -1000000000000 and 1000000000000', key
      USING ERRCODE = '22023';
  END IF;

  -- A repeat of an answered request gets the document that request stored.
  PERFORM pg_advisory_xact_lock(hashtextextended('finance_documents:' || company::text, 0));
  SELECT * INTO earlier FROM public.finance_document_requests r
   WHERE r.company_id = company AND r.request_id = p_request_id;
  IF earlier.document_id IS NOT NULL THEN
    IF earlier.kind <> p_kind THEN
      RAISE EXCEPTION 'The request id belongs to another document' USING ERRCODE = '22023';
    END IF;
    RETURN app.finance_document_answer(p_kind, earlier.document_id);
  END IF;

  -- The header's own keys only; the server stamps created_at and updated_at, and the author is
  -- the caller: a header may name the caller, never another user.
  IF p_header ? 'user_id' AND (jsonb_typeof(p_header -> 'user_id') <> 'string'
                               OR lower(btrim(p_header ->> 'user_id')) <> caller::text) THEN
    RAISE EXCEPTION 'A document is saved in the name of the signed-in user only' USING ERRCODE = '42501';
  END IF;
  header := p_header - 'created_at' - 'updated_at' - 'user_id';
  FOR key IN SELECT jsonb_object_keys(header) LOOP
    IF NOT key = ANY (k.header_keys) THEN
      RAISE EXCEPTION 'The header key % cannot be saved', key USING ERRCODE = '22023';
    END IF;
  END LOOP;
  IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_items) AS e, jsonb_object_keys(e) AS ek
             WHERE NOT ek = ANY (k.line_keys)) THEN
    RAISE EXCEPTION 'A line carries a key that cannot be saved' USING ERRCODE = '22023';
  END IF;

  IF p_id IS NOT NULL THEN
    EXECUTE format('SELECT updated_at, %s FROM public.%I WHERE id = $1 AND company_id = $2 FOR UPDATE',
                   CASE WHEN p_kind = 'invoice' THEN 'payment_type' ELSE 'NULL::text' END, k.relation)
      INTO stored_updated, stored_type USING p_id, company;
    IF stored_updated IS NULL THEN
      RAISE EXCEPTION 'The document does not exist' USING ERRCODE = 'P0002';
    END IF;
    IF p_expected_updated_at IS NOT NULL
       AND date_trunc('milliseconds', stored_updated) <> date_trunc('milliseconds', p_expected_updated_at) THEN
      RAISE EXCEPTION 'The document was changed since it was read' USING ERRCODE = '40001';
    END IF;
    header := header - 'is_auto_numbered';
  END IF;

  -- The shared space of outgoing numbers: outgoing invoices and every note.
  IF header ? k.number_column THEN
    number := btrim(header ->> k.number_column);
    header := jsonb_set(header, ARRAY[k.number_column], to_jsonb(number));
  END IF;
  direction := CASE WHEN p_kind = 'invoice' THEN coalesce(header ->> 'payment_type', stored_type, 'debit') END;
  IF number IS NOT NULL AND number <> '' AND (p_kind <> 'invoice' OR direction = 'debit') THEN
    SELECT EXISTS (SELECT 1 FROM public.invoices i WHERE i.company_id = company AND i.payment_type = 'debit'
                     AND btrim(i.invoice_number) = number AND (p_kind <> 'invoice' OR i.id IS DISTINCT FROM p_id))
        OR EXISTS (SELECT 1 FROM public.credit_notes c WHERE c.company_id = company
                     AND btrim(c.credit_note_number) = number AND (p_kind <> 'credit_note' OR c.id IS DISTINCT FROM p_id))
        OR EXISTS (SELECT 1 FROM public.debit_notes d WHERE d.company_id = company
                     AND btrim(d.debit_note_number) = number AND (p_kind <> 'debit_note' OR d.id IS DISTINCT FROM p_id))
      INTO taken;
    IF taken THEN
      RAISE EXCEPTION 'duplicate key value violates unique constraint "%"', k.constraint_name
        USING ERRCODE = '23505', CONSTRAINT = k.constraint_name,
              DETAIL = format('Key (%s)=(%s) already exists.', k.number_column, number);
    END IF;
  END IF;

  SELECT string_agg(format('%I', e), ', '), string_agg(format('%I = r.%I', e, e), ', ')
    INTO columns, assignments
  FROM jsonb_object_keys(header) AS e;

  IF p_id IS NULL THEN
    EXECUTE format('INSERT INTO public.%I (company_id, user_id%s) SELECT $2, $3%s '
                   'FROM jsonb_populate_record(NULL::public.%I, $1) r RETURNING id',
                   k.relation, coalesce(', ' || columns, ''),
                   coalesce(', ' || (SELECT string_agg(format('r.%I', e), ', ') FROM jsonb_object_keys(header) e), ''),
                   k.relation)
      INTO doc_id USING header, company, caller;
  ELSE
    doc_id := p_id;
    EXECUTE format('UPDATE public.%I d SET updated_at = clock_timestamp()%s '
                   'FROM jsonb_populate_record(NULL::public.%I, $1) r WHERE d.id = $2',
                   k.relation, coalesce(', ' || assignments, ''), k.relation)
      USING header, doc_id;
    EXECUTE format('DELETE FROM public.%I WHERE %I = $1', k.line_relation, k.parent_column) USING doc_id;
  END IF;

  -- The lines, each with the table's defaults for what it leaves out.
  EXECUTE format($q$
    INSERT INTO public.%I (%I, company_id, position, description, quantity, quantity_type, unit_price,
                           net_amount_override, tax_amount_override, tax_rate, transaction_date,
                           source_document_number, source_country, vehicle, item_type, notes, trip_id%s)
    SELECT $1, $2, coalesce(r.position, 0), coalesce(r.description, ''), coalesce(r.quantity, 0),
           coalesce(r.quantity_type, %L), coalesce(r.unit_price, 0), r.net_amount_override,
           r.tax_amount_override, r.tax_rate, r.transaction_date, r.source_document_number, r.source_country,
           r.vehicle, r.item_type, r.notes, nullif(btrim(r.trip_id), '')%s
    FROM jsonb_populate_recordset(NULL::public.%I, $3) r$q$,
    k.line_relation, k.parent_column,
    CASE WHEN p_kind = 'invoice' THEN ', vehicle_identity_id' ELSE '' END,
    CASE WHEN p_kind = 'invoice' THEN 'none' ELSE 'count' END,
    CASE WHEN p_kind = 'invoice' THEN ', r.vehicle_identity_id' ELSE '' END,
    k.line_relation)
  USING doc_id, company, p_items;

  INSERT INTO public.finance_document_requests (company_id, request_id, kind, document_id, user_id)
  VALUES (company, p_request_id, p_kind, doc_id, caller);
  RETURN app.finance_document_answer(p_kind, doc_id);
END
$$;
REVOKE ALL ON FUNCTION public.save_finance_document(text, jsonb, jsonb, text, uuid, timestamptz, uuid, uuid)
    FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_finance_document(text, jsonb, jsonb, text, uuid, timestamptz, uuid, uuid)
    TO authenticated;

