-- Drivers see no finance document (the documents' own policies), and the search tokens'
-- procedures, which run as their owner, now refuse them too: a driver of the company stores no
-- tokens, reads no document's id or source key, counts nothing and finds no candidate. The rest
-- of each procedure is unchanged.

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
  INSERT INTO app.finance_document_search_tokens AS kept (kind, document_id, company_id, tokens)
  SELECT p_kind, r.id, p_company_id, r.tokens
  FROM json_to_recordset(p_rows) AS r(id uuid, source_key text, tokens integer[])
  WHERE r.id IS NOT NULL AND r.tokens IS NOT NULL AND r.source_key IS NOT NULL
    AND CASE p_kind
          WHEN 'invoice' THEN EXISTS (SELECT 1 FROM public.invoices d WHERE d.id = r.id AND d.company_id = p_company_id)
          WHEN 'debit_note' THEN EXISTS (SELECT 1 FROM public.debit_notes d WHERE d.id = r.id AND d.company_id = p_company_id)
          ELSE EXISTS (SELECT 1 FROM public.credit_notes d WHERE d.id = r.id AND d.company_id = p_company_id)
        END
    AND app.finance_document_source_key(p_kind, r.id) = r.source_key
  ON CONFLICT (kind, document_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;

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
    '   AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = $2 AND k.document_id = d.id)'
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
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = 'invoice' AND k.document_id = d.id)),
    'debit_note', (SELECT count(*) FROM public.debit_notes d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = 'debit_note' AND k.document_id = d.id)),
    'credit_note', (SELECT count(*) FROM public.credit_notes d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = 'credit_note' AND k.document_id = d.id)))
  END
$$;

CREATE OR REPLACE FUNCTION public.search_finance_document_candidates(p_company_id uuid, p_kind text,
    p_text_tokens integer[], p_plate_tokens integer[], p_before_created_at timestamptz DEFAULT NULL,
    p_before_id uuid DEFAULT NULL, p_limit integer DEFAULT 100)
RETURNS TABLE (id uuid, created_at timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
DECLARE
  tab text;
  cap integer := greatest(1, least(coalesce(p_limit, 100), 1000));
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id()
     OR app.current_member_role() IS NOT DISTINCT FROM 'driver' THEN
    RETURN;
  END IF;
  tab := app.finance_document_table(p_kind);
  IF p_text_tokens IS NULL OR p_plate_tokens IS NULL THEN
    RETURN QUERY EXECUTE format(
      'SELECT d.id, d.created_at FROM public.%I d'
      ' WHERE d.company_id = $1'
      '   AND ($3 IS NULL OR (d.created_at, d.id) < ($3, coalesce($4, ''ffffffff-ffff-ffff-ffff-ffffffffffff''::uuid)))'
      ' ORDER BY d.created_at DESC, d.id DESC LIMIT $5', tab)
      USING p_company_id, p_kind, p_before_created_at, p_before_id, cap;
    RETURN;
  END IF;
  RETURN QUERY EXECUTE format(
    'SELECT c.id, c.created_at FROM ('
    '  SELECT d.id, d.created_at FROM app.finance_document_search_tokens k'
    '  JOIN public.%1$I d ON d.id = k.document_id AND d.company_id = $1'
    '  WHERE k.kind = $2 AND k.company_id = $1 AND (k.tokens @> $3 OR k.tokens @> $4)'
    '  UNION ALL'
    '  SELECT d.id, d.created_at FROM public.%1$I d'
    '  WHERE d.company_id = $1'
    '    AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = $2 AND k.document_id = d.id)'
    ') AS c'
    ' WHERE $5 IS NULL OR (c.created_at, c.id) < ($5, coalesce($6, ''ffffffff-ffff-ffff-ffff-ffffffffffff''::uuid))'
    ' ORDER BY c.created_at DESC, c.id DESC LIMIT $7', tab)
    USING p_company_id, p_kind, p_text_tokens, p_plate_tokens, p_before_created_at, p_before_id, cap;
END
$$;
