-- How many of the company's work orders still lack the search's tokens and the table cells'
-- tokens: the totals the fill-in counts its progress against. Runs as the caller.
CREATE OR REPLACE FUNCTION public.count_work_orders_without_tokens(p_company_id uuid)
RETURNS json
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT json_build_object(
    'search', (SELECT count(*) FROM public.trips t WHERE t.company_id = p_company_id
                 AND NOT EXISTS (SELECT 1 FROM app.trip_search_tokens k WHERE k.trip_id = t.id)),
    'cells', (SELECT count(*) FROM public.trips t WHERE t.company_id = p_company_id
                AND NOT EXISTS (SELECT 1 FROM app.trip_cell_tokens k WHERE k.trip_id = t.id)))
$$;
REVOKE ALL ON FUNCTION public.count_work_orders_without_tokens(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.count_work_orders_without_tokens(uuid) TO authenticated, service_role;
