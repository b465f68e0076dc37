-- The pickers' typed search of the company's remembered carrier drivers, trucks and trailers read
-- every row of the company: under the tables' row-level security the policy's customer check runs
-- on each row before the text is compared, and no index can answer a pattern (LIKE is not
-- leakproof), about 220 ms at 20,000 drivers for any text. The searches now run as their owner
-- and check themselves what the policy checks (customer_drivers_company and its siblings, 2800):
-- the row is of the caller's company and so is its customer. The policy gives every member of
-- the company, a driver too, the same rows, so the searches do. Trigram indexes of the very forms
-- the searches compare answer the text; the answers are the rows and the order they were.

-- A name as the driver search compares it: lower-cased, runs of blanks as one, none at the ends.
CREATE OR REPLACE FUNCTION app.collapsed_lower_name(p_name text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT pg_catalog.btrim(pg_catalog.regexp_replace(pg_catalog.lower(p_name), '\s+', ' ', 'g'))
$$;
GRANT EXECUTE ON FUNCTION app.collapsed_lower_name(text) TO authenticated, service_role;

CREATE INDEX IF NOT EXISTS customer_drivers_name_trigrams_idx
    ON public.customer_drivers USING gin (app.collapsed_lower_name(name) extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS customer_drivers_phone_trigrams_idx
    ON public.customer_drivers USING gin (lower(coalesce(phone, '')) extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS customer_trucks_plate_trigrams_idx
    ON public.customer_trucks USING gin (app.plate_key(plate_number) extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS customer_trucks_make_trigrams_idx
    ON public.customer_trucks USING gin (lower(coalesce(make, '')) extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS customer_trucks_model_trigrams_idx
    ON public.customer_trucks USING gin (lower(coalesce(model, '')) extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS customer_trailers_plate_trigrams_idx
    ON public.customer_trailers USING gin (app.plate_key(plate_number) extensions.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS customer_trailers_type_trigrams_idx
    ON public.customer_trailers USING gin (lower(coalesce(trailer_type, '')) extensions.gin_trgm_ops);

-- At most p_limit remembered drivers of the caller's company whose name (blanks collapsed, any
-- case) or phone contains p_text, taken literally; an empty or blank text finds every row. Most
-- used first, then used last. Nothing without a company.
-- Each statement runs with its values bound and is planned for them (EXECUTE ... USING): a short
-- text that most rows hold is found fastest along the company's order, a rarer one through the
-- trigrams. Only the two fixed statements below reach EXECUTE.
CREATE OR REPLACE FUNCTION public.search_company_customer_drivers(p_text text, p_limit integer)
RETURNS SETOF public.customer_drivers
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  wanted text := pg_catalog.lower(pg_catalog.btrim(pg_catalog.regexp_replace(coalesce(p_text, ''), '\s+', ' ', 'g')));
BEGIN
  IF company IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT d.* FROM public.customer_drivers d
      WHERE d.company_id = $1
        AND EXISTS (SELECT 1 FROM public.customers c WHERE c.id = d.customer_id AND c.company_id = $1)'
    || CASE WHEN wanted = '' THEN '' ELSE
     '  AND (app.collapsed_lower_name(d.name) LIKE $2 OR lower(coalesce(d.phone, '''')) LIKE $2)' END ||
    ' ORDER BY d.usage_count DESC, d.last_used_at DESC, d.id
      LIMIT $3'
    USING company, app.contains_pattern(wanted), greatest(coalesce(p_limit, 0), 0);
END
$$;
REVOKE ALL ON FUNCTION public.search_company_customer_drivers(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_company_customer_drivers(text, integer) TO authenticated, service_role;

-- The same for trucks: the plate compared as plate keys, or the make or model in any case. A text
-- whose plate key is empty is held by every plate.
CREATE OR REPLACE FUNCTION public.search_company_customer_trucks(p_text text, p_limit integer)
RETURNS SETOF public.customer_trucks
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  plate text := app.plate_key(coalesce(p_text, ''));
BEGIN
  IF company IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT t.* FROM public.customer_trucks t
      WHERE t.company_id = $1
        AND EXISTS (SELECT 1 FROM public.customers c WHERE c.id = t.customer_id AND c.company_id = $1)'
    || CASE WHEN plate = '' THEN '' ELSE
     '  AND (app.plate_key(t.plate_number) LIKE $2 OR lower(coalesce(t.make, '''')) LIKE $3
             OR lower(coalesce(t.model, '''')) LIKE $3)' END ||
    ' ORDER BY t.usage_count DESC, t.last_used_at DESC, t.id
      LIMIT $4'
    USING company, app.contains_pattern(plate), app.contains_pattern(lower(coalesce(p_text, ''))),
          greatest(coalesce(p_limit, 0), 0);
END
$$;
REVOKE ALL ON FUNCTION public.search_company_customer_trucks(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_company_customer_trucks(text, integer) TO authenticated, service_role;

-- The same for trailers: the plate compared as plate keys, or the trailer type in any case.
CREATE OR REPLACE FUNCTION public.search_company_customer_trailers(p_text text, p_limit integer)
RETURNS SETOF public.customer_trailers
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  plate text := app.plate_key(coalesce(p_text, ''));
BEGIN
  IF company IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT t.* FROM public.customer_trailers t
      WHERE t.company_id = $1
        AND EXISTS (SELECT 1 FROM public.customers c WHERE c.id = t.customer_id AND c.company_id = $1)'
    || CASE WHEN plate = '' THEN '' ELSE
     '  AND (app.plate_key(t.plate_number) LIKE $2 OR lower(coalesce(t.trailer_type, '''')) LIKE $3)' END ||
    ' ORDER BY t.usage_count DESC, t.last_used_at DESC, t.id
      LIMIT $4'
    USING company, app.contains_pattern(plate), app.contains_pattern(lower(coalesce(p_text, ''))),
          greatest(coalesce(p_limit, 0), 0);
END
$$;
REVOKE ALL ON FUNCTION public.search_company_customer_trailers(text, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.search_company_customer_trailers(text, integer) TO authenticated, service_role;
