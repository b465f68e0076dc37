-- The candidates of the invoicing search were read by walking every document of the kind newest
-- first and looking up its tokens, so a text that few or no documents hold read the whole history.
-- With tokens to compare, the documents whose tokens hold them now come from the tokens' index,
-- and beside them the documents without tokens (each looked up in the tokens' key), newest first;
-- a search whose form narrows nothing walks the documents as before. The same rows come.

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
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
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
