-- The blind index of the invoicing search. Client, VAT number, address, contacts, notes and line
-- texts of invoices and notes are stored as envelopes, so the database cannot tell which documents
-- hold a searched text. As for the work orders (trip_search_tokens), the client stores beside each
-- document the keyed tokens of every three-unit piece of the texts its search compares (the plain
-- ones too, so that one test decides), and a search sends the tokens of its own pieces: a document
-- whose tokens lack one of them cannot match. The client still decides for every document that
-- comes. A document without tokens (never filled in, or changed since) always comes.

CREATE TABLE IF NOT EXISTS app.finance_document_search_tokens (
    kind text NOT NULL CHECK (kind IN ('invoice', 'debit_note', 'credit_note')),
    document_id uuid NOT NULL,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    tokens integer[] NOT NULL,
    PRIMARY KEY (kind, document_id)
);
CREATE INDEX IF NOT EXISTS finance_document_search_tokens_idx ON app.finance_document_search_tokens USING gin (tokens);
ALTER TABLE app.finance_document_search_tokens ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON app.finance_document_search_tokens FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON app.finance_document_search_tokens TO service_role;

-- The table of a kind of document; an unknown kind is refused.
CREATE OR REPLACE FUNCTION app.finance_document_table(p_kind text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  CASE p_kind
    WHEN 'invoice' THEN RETURN 'invoices';
    WHEN 'debit_note' THEN RETURN 'debit_notes';
    WHEN 'credit_note' THEN RETURN 'credit_notes';
    ELSE RAISE EXCEPTION 'Unknown finance document kind %', p_kind USING ERRCODE = '22023';
  END CASE;
END
$$;
REVOKE ALL ON FUNCTION app.finance_document_table(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.finance_document_table(text) TO authenticated, service_role;

-- What a document's tokens are made of, as one text: the document's row and its lines' rows.
-- A store is kept only while this is what the tokens were computed from.
CREATE OR REPLACE FUNCTION app.finance_document_source_key(p_kind text, p_id uuid)
RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  doc text;
  lines text;
BEGIN
  CASE p_kind
    WHEN 'invoice' THEN
      SELECT to_jsonb(d)::text INTO doc FROM public.invoices d WHERE d.id = p_id;
      SELECT string_agg(to_jsonb(l)::text, E'\n' ORDER BY l.id) INTO lines FROM public.invoice_line_items l WHERE l.invoice_id = p_id;
    WHEN 'debit_note' THEN
      SELECT to_jsonb(d)::text INTO doc FROM public.debit_notes d WHERE d.id = p_id;
      SELECT string_agg(to_jsonb(l)::text, E'\n' ORDER BY l.id) INTO lines FROM public.debit_note_line_items l WHERE l.debit_note_id = p_id;
    WHEN 'credit_note' THEN
      SELECT to_jsonb(d)::text INTO doc FROM public.credit_notes d WHERE d.id = p_id;
      SELECT string_agg(to_jsonb(l)::text, E'\n' ORDER BY l.id) INTO lines FROM public.credit_note_line_items l WHERE l.credit_note_id = p_id;
    ELSE
      RAISE EXCEPTION 'Unknown finance document kind %', p_kind USING ERRCODE = '22023';
  END CASE;
  IF doc IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN md5(doc || E'\n' || coalesce(lines, ''));
END
$$;
REVOKE ALL ON FUNCTION app.finance_document_source_key(text, uuid) FROM PUBLIC;

-- Any change of a document or of one of its lines makes its tokens unknown.
CREATE OR REPLACE FUNCTION app.forget_finance_document_search_tokens() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  doc_kind text := TG_ARGV[0];
  id_column text := TG_ARGV[1];
  old_id uuid;
  new_id uuid;
BEGIN
  IF TG_OP <> 'INSERT' THEN
    old_id := (to_jsonb(OLD) ->> id_column)::uuid;
    DELETE FROM app.finance_document_search_tokens k WHERE k.kind = doc_kind AND k.document_id = old_id;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    new_id := (to_jsonb(NEW) ->> id_column)::uuid;
    IF new_id IS DISTINCT FROM old_id THEN
      DELETE FROM app.finance_document_search_tokens k WHERE k.kind = doc_kind AND k.document_id = new_id;
    END IF;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.forget_finance_document_search_tokens() FROM PUBLIC;

DO $do$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('invoices', 'invoice', 'id', 'UPDATE OR DELETE'),
      ('debit_notes', 'debit_note', 'id', 'UPDATE OR DELETE'),
      ('credit_notes', 'credit_note', 'id', 'UPDATE OR DELETE'),
      ('invoice_line_items', 'invoice', 'invoice_id', 'INSERT OR UPDATE OR DELETE'),
      ('debit_note_line_items', 'debit_note', 'debit_note_id', 'INSERT OR UPDATE OR DELETE'),
      ('credit_note_line_items', 'credit_note', 'credit_note_id', 'INSERT OR UPDATE OR DELETE')) AS v(tab, kind, id_column, events)
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON public.%I', t.tab || '_search_tokens_forgotten', t.tab);
    EXECUTE format('CREATE TRIGGER %I AFTER %s ON public.%I FOR EACH ROW EXECUTE FUNCTION '
                   'app.forget_finance_document_search_tokens(%L, %L)',
                   t.tab || '_search_tokens_forgotten', t.events, t.tab, t.kind, t.id_column);
    -- Bulk loads under session_replication_role = replica write documents too.
    EXECUTE format('ALTER TABLE public.%I ENABLE ALWAYS TRIGGER %I', t.tab, t.tab || '_search_tokens_forgotten');
  END LOOP;
END
$do$;

-- Stores the tokens of the caller's documents of one kind, each only while the document still
-- has the source key it was read with (get_finance_document_search_token_sources): a document
-- changed meanwhile keeps none. Rows are [{"id", "source_key", "tokens"}]. Answers how many were
-- stored.
CREATE OR REPLACE FUNCTION public.set_finance_document_search_tokens(p_company_id uuid, p_kind text, p_rows json)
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
REVOKE ALL ON FUNCTION public.set_finance_document_search_tokens(uuid, text, json) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_finance_document_search_tokens(uuid, text, json) TO authenticated, service_role;

-- The caller's documents of one kind without tokens, in id order after `p_after_id` (or exactly
-- `p_ids`), each as its id and source key; the client reads the documents themselves as it
-- always does. Runs as its owner for the caller's own company only.
CREATE OR REPLACE FUNCTION public.get_finance_document_search_token_sources(p_company_id uuid, p_kind text,
    p_after_id uuid DEFAULT NULL, p_ids uuid[] DEFAULT NULL, p_limit integer DEFAULT 250)
RETURNS TABLE (id uuid, source_key text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  tab text;
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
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
REVOKE ALL ON FUNCTION public.get_finance_document_search_token_sources(uuid, text, uuid, uuid[], integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_finance_document_search_token_sources(uuid, text, uuid, uuid[], integer)
    TO authenticated, service_role;

-- How many of the caller's documents of each kind still lack tokens: what the fill-in counts its
-- progress against.
CREATE OR REPLACE FUNCTION public.count_finance_documents_without_tokens(p_company_id uuid)
RETURNS json
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT CASE WHEN p_company_id IS NOT DISTINCT FROM app.current_company_id() THEN json_build_object(
    'invoice', (SELECT count(*) FROM public.invoices d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = 'invoice' AND k.document_id = d.id)),
    'debit_note', (SELECT count(*) FROM public.debit_notes d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = 'debit_note' AND k.document_id = d.id)),
    'credit_note', (SELECT count(*) FROM public.credit_notes d WHERE d.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.finance_document_search_tokens k WHERE k.kind = 'credit_note' AND k.document_id = d.id)))
  END
$$;
REVOKE ALL ON FUNCTION public.count_finance_documents_without_tokens(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.count_finance_documents_without_tokens(uuid) TO authenticated, service_role;

-- The ids of the caller's documents of one kind that a search must look at, newest first
-- (created_at, then id, both descending) after the keyset (`p_before_created_at`,
-- `p_before_id`): those whose tokens hold the query's text tokens or its plate tokens, and those
-- without tokens. A null token list narrows nothing (every document comes). The client reads the
-- documents and decides. Runs as its owner (the array operators are not leakproof, so under
-- row-level security no index would answer them), for the caller's own company only.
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
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RETURN;
  END IF;
  tab := app.finance_document_table(p_kind);
  RETURN QUERY EXECUTE format(
    'SELECT d.id, d.created_at FROM public.%I d'
    ' LEFT JOIN app.finance_document_search_tokens k ON k.kind = $2 AND k.document_id = d.id'
    ' WHERE d.company_id = $1'
    '   AND ($5 IS NULL OR (d.created_at, d.id) < ($5, coalesce($6, ''ffffffff-ffff-ffff-ffff-ffffffffffff''::uuid)))'
    '   AND ($3 IS NULL OR $4 IS NULL OR k.tokens IS NULL OR k.tokens @> $3 OR k.tokens @> $4)'
    ' ORDER BY d.created_at DESC, d.id DESC LIMIT $7', tab)
    USING p_company_id, p_kind, p_text_tokens, p_plate_tokens, p_before_created_at, p_before_id,
          greatest(1, least(coalesce(p_limit, 100), 1000));
END
$$;
REVOKE ALL ON FUNCTION public.search_finance_document_candidates(uuid, text, integer[], integer[], timestamptz, uuid, integer)
    FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_finance_document_candidates(uuid, text, integer[], integer[], timestamptz, uuid, integer)
    TO authenticated, service_role;
