-- The blind index of the customer search. E-mail, phone, responsible person, address and IBAN of
-- a customer are stored as envelopes, so the database cannot tell which customers hold a typed
-- text. As for the invoices (finance_document_search_tokens), the client stores beside each
-- customer the keyed tokens of every three-unit piece of the texts its search compares (the plain
-- ones too, so that one test decides), and a search sends the tokens of its own pieces: a customer
-- whose tokens lack one of them cannot match. The client still decides for every customer that
-- comes. A customer without tokens (never filled in, or changed since) always comes.

CREATE TABLE IF NOT EXISTS app.customer_search_tokens (
    customer_id uuid PRIMARY KEY REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    tokens integer[] NOT NULL
);
CREATE INDEX IF NOT EXISTS customer_search_tokens_idx ON app.customer_search_tokens USING gin (tokens);
CREATE INDEX IF NOT EXISTS customer_search_tokens_company_idx ON app.customer_search_tokens (company_id);
ALTER TABLE app.customer_search_tokens ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON app.customer_search_tokens FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON app.customer_search_tokens TO service_role;

-- The two orders of the customer list, by name then id: descending as the wide list shows it, and
-- ascending code unit by code unit (equal names newest id first) as the compact list does.
CREATE INDEX IF NOT EXISTS customers_company_listed_idx ON public.customers (company_id, name DESC, id DESC)
    WHERE NOT is_deleted;
CREATE INDEX IF NOT EXISTS customers_company_listed_c_idx ON public.customers (company_id, (name COLLATE "C"), id DESC)
    WHERE NOT is_deleted;

-- What a customer's tokens are made of: the stored texts of the searched columns, as one value.
CREATE OR REPLACE FUNCTION app.customer_search_source(c public.customers)
RETURNS jsonb
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT jsonb_build_object('name', c.name, 'email', c.email, 'phone_number', c.phone_number,
    'vat_number', c.vat_number, 'responsible_person', c.responsible_person, 'address', c.address, 'iban', c.iban)
$$;
REVOKE ALL ON FUNCTION app.customer_search_source(public.customers) FROM PUBLIC;

-- A change of a searched column makes the customer's tokens unknown.
CREATE OR REPLACE FUNCTION app.forget_customer_search_tokens() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF OLD.id IS DISTINCT FROM NEW.id OR app.customer_search_source(OLD) IS DISTINCT FROM app.customer_search_source(NEW) THEN
    DELETE FROM app.customer_search_tokens k WHERE k.customer_id = OLD.id OR k.customer_id = NEW.id;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.forget_customer_search_tokens() FROM PUBLIC;
DROP TRIGGER IF EXISTS customers_search_tokens_forgotten ON public.customers;
CREATE TRIGGER customers_search_tokens_forgotten AFTER UPDATE ON public.customers
    FOR EACH ROW EXECUTE FUNCTION app.forget_customer_search_tokens();
-- Bulk loads under session_replication_role = replica write customers too.
ALTER TABLE public.customers ENABLE ALWAYS TRIGGER customers_search_tokens_forgotten;

-- Stores the tokens of the caller's customers, each only while the customer's searched columns
-- still hold the stored texts the tokens were made from (`source`, as the customer's row or
-- get_customer_search_token_sources gave them): a customer changed meanwhile keeps none. Rows are
-- [{"id", "source", "tokens"}]. Answers how many were stored.
CREATE OR REPLACE FUNCTION public.set_customer_search_tokens(p_company_id uuid, p_rows json)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  stored integer;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Not a member of this company' USING ERRCODE = '42501';
  END IF;
  IF json_typeof(p_rows) IS DISTINCT FROM 'array' THEN
    RAISE EXCEPTION 'The tokens must come as a list of rows' USING ERRCODE = '22023';
  END IF;
  -- The customers are locked first: a change still to come waits, and its trigger drops these.
  PERFORM 1 FROM json_to_recordset(p_rows) AS r(id uuid)
    JOIN public.customers c ON c.id = r.id AND c.company_id = p_company_id FOR SHARE OF c;
  INSERT INTO app.customer_search_tokens AS kept (customer_id, company_id, tokens)
  SELECT c.id, p_company_id, r.tokens
  FROM json_to_recordset(p_rows) AS r(id uuid, source jsonb, tokens integer[])
  JOIN public.customers c ON c.id = r.id AND c.company_id = p_company_id
  WHERE r.tokens IS NOT NULL AND r.source IS NOT NULL AND app.customer_search_source(c) = r.source
  ON CONFLICT (customer_id) DO UPDATE SET company_id = excluded.company_id, tokens = excluded.tokens;
  GET DIAGNOSTICS stored = ROW_COUNT;
  RETURN stored;
END
$$;
REVOKE ALL ON FUNCTION public.set_customer_search_tokens(uuid, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_customer_search_tokens(uuid, json) TO authenticated, service_role;

-- The caller's customers that are not deleted and have no tokens, in id order after `p_after_id`,
-- each as its id and the stored texts of its searched columns (envelopes where encrypted).
CREATE OR REPLACE FUNCTION public.get_customer_search_token_sources(p_company_id uuid, p_after_id uuid DEFAULT NULL,
    p_limit integer DEFAULT 250)
RETURNS TABLE (id uuid, source jsonb)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT c.id, app.customer_search_source(c) FROM public.customers c
  WHERE p_company_id IS NOT DISTINCT FROM app.current_company_id() AND c.company_id = p_company_id
    AND NOT c.is_deleted AND (p_after_id IS NULL OR c.id > p_after_id)
    AND NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id)
  ORDER BY c.id LIMIT greatest(1, least(coalesce(p_limit, 250), 1000))
$$;
REVOKE ALL ON FUNCTION public.get_customer_search_token_sources(uuid, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_customer_search_token_sources(uuid, uuid, integer) TO authenticated, service_role;

-- How many of the caller's customers that are not deleted still lack tokens.
CREATE OR REPLACE FUNCTION public.count_customers_without_search_tokens(p_company_id uuid)
RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT CASE WHEN p_company_id IS NOT DISTINCT FROM app.current_company_id() THEN
    (SELECT count(*) FROM public.customers c WHERE c.company_id = p_company_id AND NOT c.is_deleted
       AND NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id))
  END
$$;
REVOKE ALL ON FUNCTION public.count_customers_without_search_tokens(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.count_customers_without_search_tokens(uuid) TO authenticated, service_role;

-- The ids of the caller's customers that are not deleted and that a search must look at, in the
-- list's order after the keyset (`p_after_name`, `p_after_id`): by name then id descending, or
-- with `p_ascending` by name code unit by code unit, then id descending. Those whose tokens hold
-- `p_tokens`, or `p_name_tokens` when given, come, and those without tokens. A null `p_tokens`
-- narrows nothing (every customer comes). The client reads the customers and decides. Runs as its
-- owner (the array operators are not leakproof, so under row-level security no index would answer
-- them), for the caller's own company only.
CREATE OR REPLACE FUNCTION public.search_customer_candidates(p_company_id uuid, p_tokens integer[],
    p_name_tokens integer[] DEFAULT NULL, p_ascending boolean DEFAULT false, p_after_name text DEFAULT NULL,
    p_after_id uuid DEFAULT NULL, p_limit integer DEFAULT 100)
RETURNS TABLE (id uuid, name text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
DECLARE
  keyset text;
  ordering text;
  narrowing text := '';
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RETURN;
  END IF;
  IF coalesce(p_ascending, false) THEN
    keyset := ' AND ($3 IS NULL OR c.name COLLATE "C" > $3 OR (c.name = $3 AND c.id < $4))';
    ordering := ' ORDER BY c.name COLLATE "C", c.id DESC';
  ELSE
    keyset := ' AND ($3 IS NULL OR (c.name, c.id) < ($3, $4))';
    ordering := ' ORDER BY c.name DESC, c.id DESC';
  END IF;
  IF p_tokens IS NOT NULL THEN
    narrowing := ' AND (NOT EXISTS (SELECT 1 FROM app.customer_search_tokens k WHERE k.customer_id = c.id)'
                 '      OR c.id IN (SELECT k.customer_id FROM app.customer_search_tokens k WHERE k.company_id = $1'
                 '                  AND (k.tokens @> $5 OR ($6 IS NOT NULL AND k.tokens @> $6))))';
  END IF;
  RETURN QUERY EXECUTE
    'SELECT c.id, c.name FROM public.customers c WHERE c.company_id = $1 AND NOT c.is_deleted'
    || keyset || narrowing || ordering || ' LIMIT $2'
    USING p_company_id, greatest(1, least(coalesce(p_limit, 100), 1000)), p_after_name,
          coalesce(p_after_id, CASE WHEN coalesce(p_ascending, false) THEN 'ffffffff-ffff-ffff-ffff-ffffffffffff'::uuid
                                    ELSE '00000000-0000-0000-0000-000000000000'::uuid END),
          p_tokens, p_name_tokens;
END
$$;
REVOKE ALL ON FUNCTION public.search_customer_candidates(uuid, integer[], integer[], boolean, text, uuid, integer)
    FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_customer_candidates(uuid, integer[], integer[], boolean, text, uuid, integer)
    TO authenticated, service_role;
