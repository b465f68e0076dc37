-- The customers' fill-in store compares a digest of each customer's searched texts instead of the texts
-- themselves: the sources read gives each customer's digest beside its texts, and a store row may
-- carry the digest in place of the texts, so that a page of a thousand customers no longer sends
-- every customer's envelopes back. A customer changed meanwhile still keeps none, as its digest
-- differs. A row that carries its texts (a save's) is compared as before.

-- The digest of a customer's searched texts (app.customer_search_source), as one short text.
CREATE OR REPLACE FUNCTION app.customer_search_source_key(p_source jsonb)
RETURNS text
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT md5(p_source::text)
$$;
REVOKE ALL ON FUNCTION app.customer_search_source_key(jsonb) FROM PUBLIC;

DO $do$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute
                 WHERE attrelid = 'app.customer_token_store_row'::regclass AND attname = 'source_key'
                   AND NOT attisdropped) THEN
    ALTER TYPE app.customer_token_store_row ADD ATTRIBUTE source_key text;
  END IF;
END
$do$;

-- As before: each customer's tokens are kept only while its searched columns still hold the
-- stored texts they were made from, given as the texts ("source") or as their digest
-- ("source_key", as the sources read gives it); a customer changed meanwhile keeps none. The
-- customers are locked first, so that a change still to come waits and its trigger drops these,
-- and the store that follows sees one that came meanwhile.
CREATE OR REPLACE FUNCTION public.set_customer_search_tokens(p_company_id uuid, p_rows json)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  given app.customer_token_store_row[];
  stored integer;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF json_typeof(p_rows) IS DISTINCT FROM 'array' THEN
    RAISE EXCEPTION 'The tokens must come as a list of rows' USING ERRCODE = '22023';
  END IF;
  SELECT array_agg(ROW(r.id, r.source, r.tokens, r.source_key)::app.customer_token_store_row) INTO given
  FROM json_to_recordset(p_rows) AS r(id uuid, source jsonb, tokens integer[], source_key text)
  WHERE r.id IS NOT NULL AND r.tokens IS NOT NULL AND (r.source IS NOT NULL OR r.source_key IS NOT NULL);
  PERFORM 1 FROM unnest(given) AS g JOIN public.customers c ON c.id = g.id AND c.company_id = p_company_id FOR SHARE OF c;
  INSERT INTO app.customer_search_tokens AS kept (customer_id, company_id, tokens)
  SELECT c.id, p_company_id, g.tokens
  FROM unnest(given) AS g JOIN public.customers c ON c.id = g.id AND c.company_id = p_company_id
  WHERE CASE WHEN g.source IS NOT NULL THEN app.customer_search_source(c) = g.source
             ELSE app.customer_search_source_key(app.customer_search_source(c)) = g.source_key END
  ON CONFLICT (customer_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_customer_search_tokens(uuid, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_customer_search_tokens(uuid, json) TO authenticated, service_role;

-- As before, with each customer's digest: the caller's customers that are not deleted and have
-- no tokens, in id order after `p_after_id`, each a range of the company's index by id.
DROP FUNCTION IF EXISTS public.get_customer_search_token_sources(uuid, uuid, integer);
CREATE FUNCTION public.get_customer_search_token_sources(p_company_id uuid, p_after_id uuid DEFAULT NULL,
    p_limit integer DEFAULT 250)
RETURNS TABLE (id uuid, source jsonb, source_key text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  page integer := greatest(1, least(coalesce(p_limit, 250), 1000));
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RETURN;
  END IF;
  IF p_after_id IS NULL THEN
    RETURN QUERY
      SELECT c.id, s.source, app.customer_search_source_key(s.source) FROM public.customers c
      CROSS JOIN LATERAL (SELECT app.customer_search_source(c) AS source) s
      WHERE c.company_id = p_company_id AND NOT c.is_deleted
        AND NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id)
      ORDER BY c.id LIMIT page;
  ELSE
    RETURN QUERY
      SELECT c.id, s.source, app.customer_search_source_key(s.source) FROM public.customers c
      CROSS JOIN LATERAL (SELECT app.customer_search_source(c) AS source) s
      WHERE c.company_id = p_company_id AND NOT c.is_deleted AND c.id > p_after_id
        AND NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id)
      ORDER BY c.id LIMIT page;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.get_customer_search_token_sources(uuid, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_customer_search_token_sources(uuid, uuid, integer) TO authenticated, service_role;

-- A page of the invoices' or notes' fill-in makes each document's source key of the row and the
-- lines it reads for the document itself, where app.finance_document_source_key read the document
-- and its lines once more. The same text as that function's: the document's row, a line break and
-- its lines' rows in id order, one a line. The store still compares with the key of the document
-- as it is then.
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
    'SELECT d.id, md5(r.doc::text || E''\n'' || coalesce(l.texts, '''')),'
    '  r.doc || jsonb_build_object(%L, coalesce(l.rows, ''[]''::jsonb))'
    ' FROM public.%I d'
    ' CROSS JOIN LATERAL (SELECT to_jsonb(d) AS doc) r'
    ' CROSS JOIN LATERAL (SELECT jsonb_agg(to_jsonb(x) ORDER BY x.id) AS rows,'
    '                            string_agg(to_jsonb(x)::text, E''\n'' ORDER BY x.id) AS texts'
    '                     FROM public.%I x WHERE x.%I = d.id) l'
    ' WHERE d.company_id = $1 AND ($3 IS NULL OR d.id > $3)'
    '   AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k'
    '                   WHERE k.kind = $2 AND k.document_id = d.id AND k.client IS NOT NULL)'
    ' ORDER BY d.id LIMIT $4', lines, tab, lines, p_kind || '_id')
    USING p_company_id, p_kind, p_after_id, greatest(1, least(coalesce(p_limit, 250), 1000));
END
$$;
REVOKE ALL ON FUNCTION public.get_finance_document_search_token_rows(uuid, text, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_finance_document_search_token_rows(uuid, text, uuid, integer)
    TO authenticated, service_role;
