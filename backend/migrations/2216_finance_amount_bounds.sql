-- Amounts in finance documents and payments are finite and within a trillion either way: a NaN,
-- an infinity or a value near the float limit would turn every total, balance and payment
-- summary computed from them into NaN or an overflow for good. Each procedure refuses them with
-- 22023 before it writes; triggers give the same answer to every other write (an update through
-- /rest/v1, say), and check constraints hold the columns to it (NOT VALID: rows stored before
-- are left as they are, new and changed ones are checked). The lines of one document are held
-- to the server's max-document-lines setting (app.max_document_lines, set by the server in
-- every transaction).

CREATE OR REPLACE FUNCTION app.max_document_lines() RETURNS integer
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(nullif(current_setting('app.max_document_lines', true), '')::integer, 2000)
$$;
GRANT EXECUTE ON FUNCTION app.max_document_lines() TO authenticated, service_role;

-- The bound as a number: finite and at most 10^12 either way.
CREATE OR REPLACE FUNCTION app.is_finance_amount(value double precision) RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT value IS NULL OR abs(value) <= 1e12
$$;

-- The same for a JSON value as a document body carries it: a number, a text the column would
-- read as a number ("NaN" and "Infinity" included), or null. Texts that are no number at all are
-- left to the column's own cast and its error.
CREATE OR REPLACE FUNCTION app.is_finance_amount(value jsonb) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
DECLARE
  parsed double precision;
BEGIN
  IF value IS NULL OR jsonb_typeof(value) = 'null' THEN
    RETURN true;
  ELSIF jsonb_typeof(value) = 'number' THEN
    RETURN abs((value #>> '{}')::numeric) <= 1e12;
  ELSIF jsonb_typeof(value) = 'string' THEN
    BEGIN
      parsed := (value #>> '{}')::double precision;
    EXCEPTION
      WHEN numeric_value_out_of_range THEN RETURN false;
      WHEN invalid_text_representation THEN RETURN true;
    END;
    RETURN abs(parsed) <= 1e12;
  END IF;
  RETURN true;
END
$$;
GRANT EXECUTE ON FUNCTION app.is_finance_amount(double precision), app.is_finance_amount(jsonb)
    TO authenticated, service_role;

CREATE OR REPLACE FUNCTION app.finance_header_amounts() RETURNS text[]
LANGUAGE sql IMMUTABLE
AS $$ SELECT ARRAY['tax_rate', 'tax_amount_override', 'total_amount_override', 'source_total_amount'] $$;
CREATE OR REPLACE FUNCTION app.finance_line_amounts() RETURNS text[]
LANGUAGE sql IMMUTABLE
AS $$ SELECT ARRAY['quantity', 'unit_price', 'net_amount_override', 'tax_amount_override', 'tax_rate'] $$;
GRANT EXECUTE ON FUNCTION app.finance_header_amounts(), app.finance_line_amounts() TO authenticated, service_role;

-- Every write of a finance row: the named amount columns must be sound.
CREATE OR REPLACE FUNCTION app.refuse_unsound_amounts() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  stored jsonb := to_jsonb(NEW);
  name text;
BEGIN
  FOREACH name IN ARRAY TG_ARGV LOOP
    IF NOT app.is_finance_amount(stored -> name) THEN
      RAISE EXCEPTION '% must be a finite number between -1000000000000 and 1000000000000', name
        USING ERRCODE = '22023';
    END IF;
  END LOOP;
  RETURN NEW;
END
$$;

DO $$
DECLARE
  t text;
  columns text[];
  name text;
  condition text;
BEGIN
  FOREACH t IN ARRAY ARRAY['invoices', 'credit_notes', 'debit_notes', 'invoice_line_items', 'credit_note_line_items',
                           'debit_note_line_items'] LOOP
    columns := CASE WHEN t LIKE '%line_items' THEN app.finance_line_amounts() ELSE app.finance_header_amounts() END;
    EXECUTE format('DROP TRIGGER IF EXISTS finance_amounts_sound ON public.%I', t);
    EXECUTE format('CREATE TRIGGER finance_amounts_sound BEFORE INSERT OR UPDATE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION app.refuse_unsound_amounts(%s)',
                   t, (SELECT string_agg(quote_literal(c), ', ') FROM unnest(columns) AS c));
    SELECT string_agg(format('app.is_finance_amount(%I)', c), ' AND ') INTO condition FROM unnest(columns) AS c;
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = t || '_amounts_sound') THEN
      EXECUTE format('ALTER TABLE public.%I ADD CONSTRAINT %I CHECK (%s) NOT VALID', t, t || '_amounts_sound', condition);
    END IF;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'invoice_payments_amount_sound') THEN
    ALTER TABLE public.invoice_payments
      ADD CONSTRAINT invoice_payments_amount_sound CHECK (amount <> 'NaN'::numeric) NOT VALID;
  END IF;
END
$$;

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

  -- The header's own keys only; the server stamps created_at and updated_at.
  header := p_header - 'created_at' - 'updated_at';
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
  IF p_amount = 'NaN'::numeric OR abs(p_amount) >= 1000000000000 THEN
    RAISE EXCEPTION 'The amount must be a finite number below 1000000000000' USING ERRCODE = '22023';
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

