-- The register's matchers (an invoice's client, a new customer's duplicate check, a work order's
-- typed or imported party, a dashboard's customers of one name) compare whole values in their own
-- normal forms: the company name without legal form and blanks, the tax identifiers, the e-mail.
-- The client keeps a keyed token of each such form among a customer's search tokens, and a match
-- asks for the customers whose tokens hold one of the party's: a lookup in the tokens' index
-- instead of a read of every customer. Tokens made before they held these forms are dropped; the
-- fill-in makes them again.

DELETE FROM app.customer_search_tokens;

-- The EIK is compared too: its stored text is among the tokens' sources.
CREATE OR REPLACE FUNCTION app.customer_search_source(c public.customers)
RETURNS jsonb
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT jsonb_build_object('name', c.name, 'email', c.email, 'phone_number', c.phone_number,
    'vat_number', c.vat_number, 'responsible_person', c.responsible_person, 'address', c.address, 'iban', c.iban,
    'eik', c.eik)
$$;
REVOKE ALL ON FUNCTION app.customer_search_source(public.customers) FROM PUBLIC;

-- The customers that have no tokens, kept by triggers so that a match finds them by the company
-- instead of comparing every customer with the tokens.
CREATE TABLE IF NOT EXISTS app.customer_search_token_gaps (
    customer_id uuid PRIMARY KEY REFERENCES public.customers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS customer_search_token_gaps_company_idx ON app.customer_search_token_gaps (company_id);
ALTER TABLE app.customer_search_token_gaps ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON app.customer_search_token_gaps FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON app.customer_search_token_gaps TO service_role;

INSERT INTO app.customer_search_token_gaps (customer_id, company_id)
SELECT c.id, c.company_id FROM public.customers c WHERE c.company_id IS NOT NULL
ON CONFLICT (customer_id) DO NOTHING;

-- A new customer has no tokens yet.
CREATE OR REPLACE FUNCTION app.note_new_customer_token_gap() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NEW.company_id IS NOT NULL THEN
    INSERT INTO app.customer_search_token_gaps (customer_id, company_id) VALUES (NEW.id, NEW.company_id)
    ON CONFLICT (customer_id) DO UPDATE SET company_id = excluded.company_id;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.note_new_customer_token_gap() FROM PUBLIC;
DROP TRIGGER IF EXISTS customers_search_token_gap ON public.customers;
CREATE TRIGGER customers_search_token_gap AFTER INSERT ON public.customers
    FOR EACH ROW EXECUTE FUNCTION app.note_new_customer_token_gap();
ALTER TABLE public.customers ENABLE ALWAYS TRIGGER customers_search_token_gap;

-- Stored tokens close the gap; dropped ones (a searched column changed) open it again while the
-- customer is there.
CREATE OR REPLACE FUNCTION app.follow_customer_token_gaps() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    INSERT INTO app.customer_search_token_gaps (customer_id, company_id)
    SELECT c.id, c.company_id FROM public.customers c WHERE c.id = OLD.customer_id AND c.company_id IS NOT NULL
    ON CONFLICT (customer_id) DO NOTHING;
  ELSE
    DELETE FROM app.customer_search_token_gaps g WHERE g.customer_id = NEW.customer_id;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.follow_customer_token_gaps() FROM PUBLIC;
DROP TRIGGER IF EXISTS customer_search_tokens_gaps ON app.customer_search_tokens;
CREATE TRIGGER customer_search_tokens_gaps AFTER INSERT OR UPDATE OR DELETE ON app.customer_search_tokens
    FOR EACH ROW EXECUTE FUNCTION app.follow_customer_token_gaps();
ALTER TABLE app.customer_search_tokens ENABLE ALWAYS TRIGGER customer_search_tokens_gaps;

-- The ids of the caller's customers that are not deleted (with `p_with_merged`, also the deleted
-- ones merged into another customer) whose tokens hold one of `p_keys`, and those without tokens,
-- by name then id descending as the customer list reads them. The client reads them and decides
-- with the matcher's own rule. Runs as its owner (as search_customer_candidates), for the caller's
-- own company only; no keys name nobody.
CREATE OR REPLACE FUNCTION public.match_customer_candidates(p_company_id uuid, p_keys integer[],
    p_with_merged boolean DEFAULT false)
RETURNS TABLE (id uuid, name text)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
  SELECT c.id, c.name
  FROM (SELECT k.customer_id FROM app.customer_search_tokens k
        WHERE k.company_id = p_company_id AND k.tokens && p_keys
        UNION
        SELECT g.customer_id FROM app.customer_search_token_gaps g WHERE g.company_id = p_company_id) m
  JOIN public.customers c ON c.id = m.customer_id
  WHERE p_company_id IS NOT DISTINCT FROM app.current_company_id() AND c.company_id = p_company_id
    AND coalesce(cardinality(p_keys), 0) > 0
    AND (NOT c.is_deleted OR (coalesce(p_with_merged, false) AND c.merged_into_customer_id IS NOT NULL))
  ORDER BY c.name DESC, c.id DESC
$$;
REVOKE ALL ON FUNCTION public.match_customer_candidates(uuid, integer[], boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.match_customer_candidates(uuid, integer[], boolean) TO authenticated, service_role;
