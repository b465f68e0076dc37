-- The work-order editor's driver, truck and trailer pickers offered every driver, truck and trailer
-- remembered for any carrier of the company, read whole and filtered in the client. They now ask for
-- one page of the rows holding the typed text, in the pickers' order (most used, then used last).

-- The pattern that finds p_text anywhere in a lower-cased value, taken literally (% _ \ match
-- themselves).
CREATE OR REPLACE FUNCTION app.contains_pattern(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT '%' || replace(replace(replace(coalesce(p_text, ''), '\', '\\'), '%', '\%'), '_', '\_') || '%'
$$;
GRANT EXECUTE ON FUNCTION app.contains_pattern(text) TO authenticated, service_role;

-- At most p_limit remembered drivers of the caller's company (row-level security applies, the
-- function runs as the caller) whose name (blanks collapsed, any case) or phone contains p_text;
-- an empty or null text finds every row.
-- Its one fixed statement runs with the pattern bound as a value and is planned for it
-- (EXECUTE ... USING): as a plain SQL body, planned for any text, a text over 20,000 drivers took
-- 316 ms where this takes 221 ms (the statement alone: 217 ms).
CREATE OR REPLACE FUNCTION public.search_company_customer_drivers(p_text text, p_limit integer)
RETURNS SETOF public.customer_drivers
LANGUAGE plpgsql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
BEGIN
  RETURN QUERY EXECUTE
    'SELECT d.* FROM public.customer_drivers d
      WHERE d.company_id = app.current_company_id()
        AND (pg_catalog.btrim(pg_catalog.regexp_replace(pg_catalog.lower(d.name), ''\s+'', '' '', ''g'')) LIKE $1
             OR pg_catalog.lower(coalesce(d.phone, '''')) LIKE $1)
      ORDER BY d.usage_count DESC, d.last_used_at DESC, d.id
      LIMIT $2'
    USING app.contains_pattern(pg_catalog.lower(pg_catalog.btrim(pg_catalog.regexp_replace(coalesce(p_text, ''), '\s+', ' ', 'g')))),
          greatest(coalesce(p_limit, 0), 0);
END
$$;
REVOKE ALL ON FUNCTION public.search_company_customer_drivers(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_company_customer_drivers(text, integer) TO authenticated, service_role;

-- The same for trucks: the plate compared as plate keys, or the make or model in any case.
CREATE OR REPLACE FUNCTION public.search_company_customer_trucks(p_text text, p_limit integer)
RETURNS SETOF public.customer_trucks
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT t.*
  FROM public.customer_trucks t
  WHERE t.company_id = app.current_company_id()
    AND (app.plate_key(t.plate_number) LIKE app.contains_pattern(app.plate_key(coalesce(p_text, '')))
         OR lower(coalesce(t.make, '')) LIKE app.contains_pattern(lower(coalesce(p_text, '')))
         OR lower(coalesce(t.model, '')) LIKE app.contains_pattern(lower(coalesce(p_text, ''))))
  ORDER BY t.usage_count DESC, t.last_used_at DESC, t.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.search_company_customer_trucks(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_company_customer_trucks(text, integer) TO authenticated, service_role;

-- The same for trailers: the plate compared as plate keys, or the trailer type in any case.
CREATE OR REPLACE FUNCTION public.search_company_customer_trailers(p_text text, p_limit integer)
RETURNS SETOF public.customer_trailers
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT t.*
  FROM public.customer_trailers t
  WHERE t.company_id = app.current_company_id()
    AND (app.plate_key(t.plate_number) LIKE app.contains_pattern(app.plate_key(coalesce(p_text, '')))
         OR lower(coalesce(t.trailer_type, '')) LIKE app.contains_pattern(lower(coalesce(p_text, ''))))
  ORDER BY t.usage_count DESC, t.last_used_at DESC, t.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.search_company_customer_trailers(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_company_customer_trailers(text, integer) TO authenticated, service_role;
