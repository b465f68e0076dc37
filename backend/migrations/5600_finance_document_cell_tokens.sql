-- The invoicing table's filters on the client, vehicles, categories and gross amount are answered
-- by the backend. The client's name and the lines' descriptions (where the plates are read from)
-- are envelopes, so beside each document's search tokens the client keeps a keyed 64-bit token
-- of the client's name as the table shows it, one of each plate of its lines (none: no plate), the
-- texts of its net, VAT and gross amount cells (worked out of plain columns) and whether none of
-- its lines has a category; the categories themselves are the lines' plain item types. What someone reading the database without the key learns: which documents
-- name the same client or the same plate.
--
-- A row stored before these existed has no client token: its search tokens still answer the
-- search, and the fill-in stores it again with its cells.

ALTER TABLE app.finance_document_search_tokens ADD COLUMN IF NOT EXISTS client bigint;
ALTER TABLE app.finance_document_search_tokens ADD COLUMN IF NOT EXISTS vehicles bigint[];
ALTER TABLE app.finance_document_search_tokens ADD COLUMN IF NOT EXISTS total_text text;
ALTER TABLE app.finance_document_search_tokens ADD COLUMN IF NOT EXISTS net_text text;
ALTER TABLE app.finance_document_search_tokens ADD COLUMN IF NOT EXISTS vat_text text;
ALTER TABLE app.finance_document_search_tokens ADD COLUMN IF NOT EXISTS uncategorised boolean;
-- Each column's distinct values are read one index step apiece (get_finance_document_column_samples),
-- and the documents with cells counted by kind (app.finance_documents_without_cells).
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_cells
    ON app.finance_document_search_tokens (company_id, kind) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_client
    ON app.finance_document_search_tokens (company_id, client, kind, document_id) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_vehicle_sets
    ON app.finance_document_search_tokens (company_id, vehicles, kind, document_id) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_vehicles
    ON app.finance_document_search_tokens USING gin (vehicles) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_total
    ON app.finance_document_search_tokens (company_id, total_text, kind, document_id) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_net
    ON app.finance_document_search_tokens (company_id, net_text, kind, document_id) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_vat
    ON app.finance_document_search_tokens (company_id, vat_text, kind, document_id) WHERE client IS NOT NULL;
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_uncategorised
    ON app.finance_document_search_tokens (company_id) WHERE client IS NOT NULL AND uncategorised;

-- Rows are [{"id", "source_key", "tokens", "client", "vehicles", "total_text", "net_text", "vat_text",
-- "uncategorised"}]; a row without
-- "client" keeps only its search tokens (and is filled in again). The rest is as before.
CREATE OR REPLACE FUNCTION public.set_finance_document_search_tokens(p_company_id uuid, p_kind text, p_rows json)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  stored integer;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id()
     OR app.current_member_role() IS NOT DISTINCT FROM 'driver' THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF p_kind IS NULL OR p_kind NOT IN ('invoice', 'debit_note', 'credit_note') THEN
    RAISE EXCEPTION 'Unknown finance document kind %', p_kind USING ERRCODE = '22023';
  END IF;
  IF json_typeof(p_rows) IS DISTINCT FROM 'array' THEN
    RAISE EXCEPTION 'The tokens must come as a list of rows' USING ERRCODE = '22023';
  END IF;
  -- The documents are locked first: a change still to come waits, and its trigger drops these.
  PERFORM 1 FROM json_to_recordset(p_rows) AS r(id uuid)
    JOIN public.invoices d ON p_kind = 'invoice' AND d.id = r.id AND d.company_id = p_company_id FOR SHARE OF d;
  PERFORM 1 FROM json_to_recordset(p_rows) AS r(id uuid)
    JOIN public.debit_notes d ON p_kind = 'debit_note' AND d.id = r.id AND d.company_id = p_company_id FOR SHARE OF d;
  PERFORM 1 FROM json_to_recordset(p_rows) AS r(id uuid)
    JOIN public.credit_notes d ON p_kind = 'credit_note' AND d.id = r.id AND d.company_id = p_company_id FOR SHARE OF d;
  INSERT INTO app.finance_document_search_tokens AS kept (kind, document_id, company_id, tokens, client, vehicles, total_text,
      net_text, vat_text, uncategorised)
  SELECT p_kind, r.id, p_company_id, r.tokens, r.client,
         CASE WHEN r.client IS NOT NULL THEN coalesce(r.vehicles, '{}') END,
         CASE WHEN r.client IS NOT NULL THEN r.total_text END,
         CASE WHEN r.client IS NOT NULL THEN r.net_text END,
         CASE WHEN r.client IS NOT NULL THEN r.vat_text END,
         CASE WHEN r.client IS NOT NULL THEN coalesce(r.uncategorised, false) END
  FROM json_to_recordset(p_rows) AS r(id uuid, source_key text, tokens integer[], client bigint, vehicles bigint[], total_text text,
      net_text text, vat_text text, uncategorised boolean)
  WHERE r.id IS NOT NULL AND r.tokens IS NOT NULL AND r.source_key IS NOT NULL
    AND CASE p_kind
          WHEN 'invoice' THEN EXISTS (SELECT 1 FROM public.invoices d WHERE d.id = r.id AND d.company_id = p_company_id)
          WHEN 'debit_note' THEN EXISTS (SELECT 1 FROM public.debit_notes d WHERE d.id = r.id AND d.company_id = p_company_id)
          ELSE EXISTS (SELECT 1 FROM public.credit_notes d WHERE d.id = r.id AND d.company_id = p_company_id)
        END
    AND app.finance_document_source_key(p_kind, r.id) = r.source_key
  ON CONFLICT (kind, document_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens,
    client = excluded.client, vehicles = excluded.vehicles, total_text = excluded.total_text,
    net_text = excluded.net_text, vat_text = excluded.vat_text, uncategorised = excluded.uncategorised;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;

-- The documents the fill-in stores: those without tokens, or with tokens but no cells.
CREATE OR REPLACE FUNCTION public.get_finance_document_search_token_sources(p_company_id uuid, p_kind text,
    p_after_id uuid DEFAULT NULL, p_ids uuid[] DEFAULT NULL, p_limit integer DEFAULT 250)
RETURNS TABLE (id uuid, source_key text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  tab text;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id()
     OR app.current_member_role() IS NOT DISTINCT FROM 'driver' THEN
    RETURN;
  END IF;
  tab := app.finance_document_table(p_kind);
  RETURN QUERY EXECUTE format(
    'SELECT d.id, app.finance_document_source_key($2, d.id) FROM public.%I d'
    ' WHERE d.company_id = $1 AND ($3 IS NULL OR d.id > $3) AND ($4 IS NULL OR d.id = ANY ($4))'
    '   AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k'
    '                   WHERE k.kind = $2 AND k.document_id = d.id AND k.client IS NOT NULL)'
    ' ORDER BY d.id LIMIT $5', tab)
    USING p_company_id, p_kind, p_after_id, p_ids, greatest(1, least(coalesce(p_limit, 250), 1000));
END
$$;

CREATE OR REPLACE FUNCTION public.count_finance_documents_without_tokens(p_company_id uuid)
RETURNS json
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT CASE WHEN p_company_id IS NOT DISTINCT FROM app.current_company_id()
    AND app.current_member_role() IS DISTINCT FROM 'driver' THEN json_build_object(
    'invoice', (SELECT count(*) FROM public.invoices d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k
                                 WHERE k.kind = 'invoice' AND k.document_id = d.id AND k.client IS NOT NULL)),
    'debit_note', (SELECT count(*) FROM public.debit_notes d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k
                                 WHERE k.kind = 'debit_note' AND k.document_id = d.id AND k.client IS NOT NULL)),
    'credit_note', (SELECT count(*) FROM public.credit_notes d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k
                                 WHERE k.kind = 'credit_note' AND k.document_id = d.id AND k.client IS NOT NULL)))
  END
$$;

-- The lines' categories as the table shows them: the item type without the blanks around it.
CREATE OR REPLACE FUNCTION app.finance_line_category(p_item_type text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT nullif(btrim(p_item_type, E' \t\n\r\f\v'), '') $$;
GRANT EXECUTE ON FUNCTION app.finance_line_category(text) TO authenticated, service_role;

-- The lines' categories are listed and filtered by an index of them.
DO $do$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('invoice_line_items', 'invoice_id'), ('debit_note_line_items', 'debit_note_id'),
      ('credit_note_line_items', 'credit_note_id')) AS v(tab, owner_column)
  LOOP
    EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON public.%I (company_id, app.finance_line_category(item_type), %I)',
                   t.tab || '_category_idx', t.tab, t.owner_column);
  END LOOP;
END
$do$;

-- Whether some of the company's documents of a kind have no cells kept: the count of the
-- documents against that of their kept cells (a document's tokens go with it and there is one row
-- a document), which two index scans answer where looking for the documents themselves walks
-- every one of them.
CREATE OR REPLACE FUNCTION app.finance_documents_without_cells(p_company_id uuid, p_kind text)
RETURNS boolean
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  documents bigint;
BEGIN
  EXECUTE format('SELECT count(*) FROM public.%I d WHERE d.company_id = $1', app.finance_document_table(p_kind))
    INTO documents USING p_company_id;
  RETURN documents > (SELECT count(*) FROM app.finance_document_search_tokens k
                      WHERE k.company_id = p_company_id AND k.client IS NOT NULL AND k.kind = p_kind);
END
$$;
REVOKE ALL ON FUNCTION app.finance_documents_without_cells(uuid, text) FROM PUBLIC;

-- What a filter of the client, vehicles, amount or categories columns offers, as documents to
-- read: one document of each distinct client token, plate set or amount text (the index's
-- distinct values, one step each), at most p_limit of them, with `value` the client's envelope
-- or the amount's text where that is all the caller needs; then, marked `pending`, up to p_limit
-- of the documents whose cells are not kept yet, newest first (the caller reads those). The
-- categories are the lines' own, as `value`s, with the empty text when a document has none.
CREATE OR REPLACE FUNCTION public.get_finance_document_column_samples(p_company_id uuid, p_column text,
    p_limit integer DEFAULT 1000)
RETURNS TABLE (kind text, id uuid, value text, pending boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
DECLARE
  cap integer := greatest(1, least(coalesce(p_limit, 1000), 5001));
  t record;
  uncategorised boolean;
BEGIN
  PERFORM app.require_finance_member(p_company_id);
  CASE p_column
    WHEN 'clientName' THEN
      RETURN QUERY
        WITH RECURSIVE steps AS (
          (SELECT k.client, k.kind, k.document_id FROM app.finance_document_search_tokens k
           WHERE k.company_id = p_company_id AND k.client IS NOT NULL ORDER BY k.client LIMIT 1)
          UNION ALL
          SELECT n.client, n.kind, n.document_id FROM steps s, LATERAL (
            SELECT k.client, k.kind, k.document_id FROM app.finance_document_search_tokens k
            WHERE k.company_id = p_company_id AND k.client IS NOT NULL AND k.client > s.client
            ORDER BY k.client LIMIT 1) AS n)
        SELECT s.kind, s.document_id, coalesce(i.client_name, dn.client_name, cn.client_name), false
        FROM (SELECT * FROM steps LIMIT cap) AS s
        LEFT JOIN public.invoices i ON s.kind = 'invoice' AND i.id = s.document_id
        LEFT JOIN public.debit_notes dn ON s.kind = 'debit_note' AND dn.id = s.document_id
        LEFT JOIN public.credit_notes cn ON s.kind = 'credit_note' AND cn.id = s.document_id;
    WHEN 'vehicles' THEN
      RETURN QUERY
        WITH RECURSIVE steps AS (
          (SELECT k.vehicles, k.kind, k.document_id FROM app.finance_document_search_tokens k
           WHERE k.company_id = p_company_id AND k.client IS NOT NULL ORDER BY k.vehicles LIMIT 1)
          UNION ALL
          SELECT n.vehicles, n.kind, n.document_id FROM steps s, LATERAL (
            SELECT k.vehicles, k.kind, k.document_id FROM app.finance_document_search_tokens k
            WHERE k.company_id = p_company_id AND k.client IS NOT NULL AND k.vehicles > s.vehicles
            ORDER BY k.vehicles LIMIT 1) AS n)
        SELECT s.kind, s.document_id, NULL::text, false FROM (SELECT * FROM steps LIMIT cap) AS s;
    WHEN 'total', 'subtotal', 'vat' THEN
      RETURN QUERY EXECUTE format(
        'WITH RECURSIVE steps AS ('
        '  (SELECT k.%1$I AS amount, k.kind, k.document_id FROM app.finance_document_search_tokens k'
        '   WHERE k.company_id = $1 AND k.client IS NOT NULL AND k.%1$I IS NOT NULL ORDER BY k.%1$I LIMIT 1)'
        '  UNION ALL'
        '  SELECT n.amount, n.kind, n.document_id FROM steps s, LATERAL ('
        '    SELECT k.%1$I AS amount, k.kind, k.document_id FROM app.finance_document_search_tokens k'
        '    WHERE k.company_id = $1 AND k.client IS NOT NULL AND k.%1$I > s.amount ORDER BY k.%1$I LIMIT 1) AS n)'
        ' SELECT s.kind, s.document_id, s.amount, false FROM (SELECT * FROM steps LIMIT $2) AS s',
        CASE p_column WHEN 'total' THEN 'total_text' WHEN 'subtotal' THEN 'net_text' ELSE 'vat_text' END)
        USING p_company_id, cap;
    WHEN 'categoryTypes' THEN
      FOR t IN SELECT * FROM (VALUES ('invoice', 'invoice_line_items', 'invoice_id'),
          ('debit_note', 'debit_note_line_items', 'debit_note_id'),
          ('credit_note', 'credit_note_line_items', 'credit_note_id')) AS v(kind, lines, owner_column)
      LOOP
        RETURN QUERY EXECUTE format(
          'WITH RECURSIVE steps AS ('
          '  (SELECT app.finance_line_category(l.item_type) AS category FROM public.%1$I l'
          '   WHERE l.company_id = $1 AND app.finance_line_category(l.item_type) IS NOT NULL ORDER BY 1 LIMIT 1)'
          '  UNION ALL'
          '  SELECT n.category FROM steps s, LATERAL ('
          '    SELECT app.finance_line_category(l.item_type) AS category FROM public.%1$I l'
          '    WHERE l.company_id = $1 AND app.finance_line_category(l.item_type) > s.category ORDER BY 1 LIMIT 1) AS n)'
          ' SELECT NULL::text, NULL::uuid, s.category, false FROM (SELECT * FROM steps LIMIT $2) AS s', t.lines)
          USING p_company_id, cap;
        -- The empty value stands for the documents without a category: kept with the cells, or
        -- among the documents not filled in yet.
        IF uncategorised IS NOT TRUE THEN
          uncategorised := EXISTS (SELECT 1 FROM app.finance_document_search_tokens k
                                   WHERE k.company_id = p_company_id AND k.client IS NOT NULL AND k.uncategorised
                                     AND k.kind = t.kind);
        END IF;
        IF uncategorised IS NOT TRUE AND app.finance_documents_without_cells(p_company_id, t.kind) THEN
          EXECUTE format(
            'SELECT EXISTS (SELECT 1 FROM public.%1$I d WHERE d.company_id = $1'
            '  AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k'
            '                  WHERE k.kind = $2 AND k.document_id = d.id AND k.client IS NOT NULL)'
            '  AND NOT EXISTS (SELECT 1 FROM public.%2$I l WHERE l.%3$I = d.id'
            '                  AND app.finance_line_category(l.item_type) IS NOT NULL))',
            app.finance_document_table(t.kind), t.lines, t.owner_column)
            INTO uncategorised USING p_company_id, t.kind;
        END IF;
      END LOOP;
      IF uncategorised THEN
        RETURN QUERY SELECT NULL::text, NULL::uuid, ''::text, false;
      END IF;
      RETURN;
    ELSE
      RAISE EXCEPTION 'The column % has no samples here', p_column USING ERRCODE = '22023';
  END CASE;
  FOR t IN SELECT * FROM (VALUES ('invoice'), ('debit_note'), ('credit_note')) AS v(kind) LOOP
    IF app.finance_documents_without_cells(p_company_id, t.kind) THEN
      RETURN QUERY EXECUTE format(
        'SELECT $2::text, d.id, CASE WHEN $3 = ''clientName'' THEN d.client_name END, true FROM public.%I d'
        ' WHERE d.company_id = $1 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k'
        '       WHERE k.kind = $2 AND k.document_id = d.id AND k.client IS NOT NULL)'
        ' ORDER BY d.created_at DESC, d.id DESC LIMIT $4', app.finance_document_table(t.kind))
        USING p_company_id, t.kind, p_column, cap;
    END IF;
  END LOOP;
END
$$;
REVOKE ALL ON FUNCTION public.get_finance_document_column_samples(uuid, text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_finance_document_column_samples(uuid, text, integer) TO authenticated, service_role;
