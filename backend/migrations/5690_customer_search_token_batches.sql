-- The fill-in stores the tokens of hundreds of customers in one call. The gaps follow the stored
-- tokens once per statement, over the rows it wrote, instead of once per row (a definer function
-- call apiece), and the store reads the rows given once. The customers without tokens are read in
-- id order a page at a time, each page a range of an index of the company's customers by id,
-- where each page read the company's customers from the first.

CREATE INDEX IF NOT EXISTS customers_company_id_idx ON public.customers (company_id, id);

CREATE OR REPLACE FUNCTION app.close_customer_token_gaps() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  DELETE FROM app.customer_search_token_gaps g USING kept_customer_tokens k WHERE g.customer_id = k.customer_id;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.close_customer_token_gaps() FROM PUBLIC;

-- Dropped tokens (a searched column changed) open the gap again while the customer is there.
CREATE OR REPLACE FUNCTION app.open_customer_token_gaps() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  INSERT INTO app.customer_search_token_gaps (customer_id, company_id)
  SELECT c.id, c.company_id FROM dropped_customer_tokens d JOIN public.customers c ON c.id = d.customer_id
  WHERE c.company_id IS NOT NULL
  ON CONFLICT (customer_id) DO NOTHING;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.open_customer_token_gaps() FROM PUBLIC;

DROP TRIGGER IF EXISTS customer_search_tokens_gaps ON app.customer_search_tokens;
DROP TRIGGER IF EXISTS customer_search_tokens_gaps_closed ON app.customer_search_tokens;
CREATE TRIGGER customer_search_tokens_gaps_closed AFTER INSERT ON app.customer_search_tokens
    REFERENCING NEW TABLE AS kept_customer_tokens
    FOR EACH STATEMENT EXECUTE FUNCTION app.close_customer_token_gaps();
DROP TRIGGER IF EXISTS customer_search_tokens_gaps_kept ON app.customer_search_tokens;
CREATE TRIGGER customer_search_tokens_gaps_kept AFTER UPDATE ON app.customer_search_tokens
    REFERENCING NEW TABLE AS kept_customer_tokens
    FOR EACH STATEMENT EXECUTE FUNCTION app.close_customer_token_gaps();
DROP TRIGGER IF EXISTS customer_search_tokens_gaps_opened ON app.customer_search_tokens;
CREATE TRIGGER customer_search_tokens_gaps_opened AFTER DELETE ON app.customer_search_tokens
    REFERENCING OLD TABLE AS dropped_customer_tokens
    FOR EACH STATEMENT EXECUTE FUNCTION app.open_customer_token_gaps();
-- As before: bulk loads under session_replication_role = replica write tokens too.
ALTER TABLE app.customer_search_tokens ENABLE ALWAYS TRIGGER customer_search_tokens_gaps_closed;
ALTER TABLE app.customer_search_tokens ENABLE ALWAYS TRIGGER customer_search_tokens_gaps_kept;
ALTER TABLE app.customer_search_tokens ENABLE ALWAYS TRIGGER customer_search_tokens_gaps_opened;

DROP FUNCTION IF EXISTS app.follow_customer_token_gaps();

-- A row of a store, as the rows given are read once.
DO $do$
BEGIN
  IF to_regtype('app.customer_token_store_row') IS NULL THEN
    CREATE TYPE app.customer_token_store_row AS (id uuid, source jsonb, tokens integer[]);
  END IF;
END
$do$;

-- As before: each customer's tokens are kept only while its searched columns still hold the
-- stored texts they were made from; a customer changed meanwhile keeps none. The rows given are
-- read once. The customers are locked first, so that a change still to come waits and its trigger
-- drops these, and the store that follows sees one that came meanwhile.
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
  SELECT array_agg(ROW(r.id, r.source, r.tokens)::app.customer_token_store_row) INTO given
  FROM json_to_recordset(p_rows) AS r(id uuid, source jsonb, tokens integer[])
  WHERE r.id IS NOT NULL AND r.tokens IS NOT NULL AND r.source IS NOT NULL;
  PERFORM 1 FROM unnest(given) AS g JOIN public.customers c ON c.id = g.id AND c.company_id = p_company_id FOR SHARE OF c;
  INSERT INTO app.customer_search_tokens AS kept (customer_id, company_id, tokens)
  SELECT c.id, p_company_id, g.tokens
  FROM unnest(given) AS g JOIN public.customers c ON c.id = g.id AND c.company_id = p_company_id
  WHERE app.customer_search_source(c) = g.source
  ON CONFLICT (customer_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_customer_search_tokens(uuid, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_customer_search_tokens(uuid, json) TO authenticated, service_role;

-- As before: the caller's customers that are not deleted and have no tokens, in id order after
-- `p_after_id`, each as its id and the stored texts of its searched columns. Each page is read as
-- a range of the company's index by id: the condition on the last id read is one the index
-- answers (a body in SQL was planned once for any `p_after_id`, null or not, so that every page
-- read the company's customers from the first).
CREATE OR REPLACE FUNCTION public.get_customer_search_token_sources(p_company_id uuid, p_after_id uuid DEFAULT NULL,
    p_limit integer DEFAULT 250)
RETURNS TABLE (id uuid, source jsonb)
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
      SELECT c.id, app.customer_search_source(c) FROM public.customers c
      WHERE c.company_id = p_company_id AND NOT c.is_deleted
        AND NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id)
      ORDER BY c.id LIMIT page;
  ELSE
    RETURN QUERY
      SELECT c.id, app.customer_search_source(c) FROM public.customers c
      WHERE c.company_id = p_company_id AND NOT c.is_deleted AND c.id > p_after_id
        AND NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id)
      ORDER BY c.id LIMIT page;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.get_customer_search_token_sources(uuid, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_customer_search_token_sources(uuid, uuid, integer) TO authenticated, service_role;
