-- The fill-in stores the tokens of hundreds of invoices or notes in one call: the store reads the
-- rows given once, where it read them once to lock each kind's documents and once more to store.
-- The notes without tokens are read in id order a page at a time, by an index of the company's
-- notes by id as the invoices are.

CREATE INDEX IF NOT EXISTS debit_notes_company_id_idx ON public.debit_notes (company_id, id);
CREATE INDEX IF NOT EXISTS credit_notes_company_id_idx ON public.credit_notes (company_id, id);

-- A row of a store, as the rows given are read once.
DO $do$
BEGIN
  IF to_regtype('app.finance_token_store_row') IS NULL THEN
    CREATE TYPE app.finance_token_store_row AS (id uuid, source_key text, tokens integer[], client bigint, vehicles bigint[],
        total_text text, net_text text, vat_text text, uncategorised boolean);
  END IF;
END
$do$;

-- As before: rows are [{"id", "source_key", "tokens", "client", "vehicles", "total_text", "net_text",
-- "vat_text", "uncategorised"}], a row without "client" keeps only its search tokens, and each is
-- kept only while its document still has the source key it was read with. The documents are
-- locked first, so that a change still to come waits and its trigger drops these, and the store
-- that follows sees one that came meanwhile.
CREATE OR REPLACE FUNCTION public.set_finance_document_search_tokens(p_company_id uuid, p_kind text, p_rows json)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  given app.finance_token_store_row[];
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
  SELECT array_agg(ROW(r.id, r.source_key, r.tokens, r.client, r.vehicles, r.total_text, r.net_text, r.vat_text,
      r.uncategorised)::app.finance_token_store_row) INTO given
  FROM json_to_recordset(p_rows) AS r(id uuid, source_key text, tokens integer[], client bigint, vehicles bigint[],
      total_text text, net_text text, vat_text text, uncategorised boolean)
  WHERE r.id IS NOT NULL AND r.tokens IS NOT NULL AND r.source_key IS NOT NULL;
  IF p_kind = 'invoice' THEN
    PERFORM 1 FROM unnest(given) AS g JOIN public.invoices d ON d.id = g.id AND d.company_id = p_company_id FOR SHARE OF d;
  ELSIF p_kind = 'debit_note' THEN
    PERFORM 1 FROM unnest(given) AS g JOIN public.debit_notes d ON d.id = g.id AND d.company_id = p_company_id FOR SHARE OF d;
  ELSE
    PERFORM 1 FROM unnest(given) AS g JOIN public.credit_notes d ON d.id = g.id AND d.company_id = p_company_id FOR SHARE OF d;
  END IF;
  INSERT INTO app.finance_document_search_tokens AS kept (kind, document_id, company_id, tokens, client, vehicles, total_text,
      net_text, vat_text, uncategorised)
  SELECT p_kind, g.id, p_company_id, g.tokens, g.client,
         CASE WHEN g.client IS NOT NULL THEN coalesce(g.vehicles, '{}') END,
         CASE WHEN g.client IS NOT NULL THEN g.total_text END,
         CASE WHEN g.client IS NOT NULL THEN g.net_text END,
         CASE WHEN g.client IS NOT NULL THEN g.vat_text END,
         CASE WHEN g.client IS NOT NULL THEN coalesce(g.uncategorised, false) END
  FROM unnest(given) AS g
  WHERE CASE p_kind
          WHEN 'invoice' THEN EXISTS (SELECT 1 FROM public.invoices d WHERE d.id = g.id AND d.company_id = p_company_id)
          WHEN 'debit_note' THEN EXISTS (SELECT 1 FROM public.debit_notes d WHERE d.id = g.id AND d.company_id = p_company_id)
          ELSE EXISTS (SELECT 1 FROM public.credit_notes d WHERE d.id = g.id AND d.company_id = p_company_id)
        END
    AND app.finance_document_source_key(p_kind, g.id) = g.source_key
  ON CONFLICT (kind, document_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens,
    client = excluded.client, vehicles = excluded.vehicles, total_text = excluded.total_text,
    net_text = excluded.net_text, vat_text = excluded.vat_text, uncategorised = excluded.uncategorised;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_finance_document_search_tokens(uuid, text, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_finance_document_search_tokens(uuid, text, json) TO authenticated, service_role;

-- A page of the fill-in in one call: the documents of a kind without tokens (or without cells), in
-- id order after `p_after_id`, each with its source key and its row with its lines under the
-- lines' table name, as the rows' own read embeds them. For the caller's own company, not a
-- driver (as the documents' own rows are).
CREATE OR REPLACE FUNCTION public.get_finance_document_search_token_rows(p_company_id uuid, p_kind text,
    p_after_id uuid DEFAULT NULL, p_limit integer DEFAULT 250)
RETURNS TABLE (id uuid, source_key text, document jsonb)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  tab text;
  lines text;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id()
     OR app.current_member_role() IS NOT DISTINCT FROM 'driver' THEN
    RETURN;
  END IF;
  tab := app.finance_document_table(p_kind);
  lines := p_kind || '_line_items';
  RETURN QUERY EXECUTE format(
    'SELECT d.id, app.finance_document_source_key($2, d.id),'
    '  to_jsonb(d) || jsonb_build_object(%L, coalesce((SELECT jsonb_agg(to_jsonb(l)) FROM public.%I l WHERE l.%I = d.id),'
    '                                                 ''[]''::jsonb))'
    ' FROM public.%I d'
    ' WHERE d.company_id = $1 AND ($3 IS NULL OR d.id > $3)'
    '   AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k'
    '                   WHERE k.kind = $2 AND k.document_id = d.id AND k.client IS NOT NULL)'
    ' ORDER BY d.id LIMIT $4', lines, lines, p_kind || '_id', tab)
    USING p_company_id, p_kind, p_after_id, greatest(1, least(coalesce(p_limit, 250), 1000));
END
$$;
REVOKE ALL ON FUNCTION public.get_finance_document_search_token_rows(uuid, text, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_finance_document_search_token_rows(uuid, text, uuid, integer)
    TO authenticated, service_role;
