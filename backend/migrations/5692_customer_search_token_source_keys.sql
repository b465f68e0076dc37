-- The fill-in's store compares a digest of each customer's searched texts instead of the texts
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
