-- Completion of the work orders that an invoice covers: every stop marked done (the time of
-- completion kept where a stop already had one, every other key of the stop kept) and the work
-- order "completed". Runs as the caller, so row-level security limits it to the caller's company;
-- naming another company is refused outright rather than answered with an empty list.

CREATE OR REPLACE FUNCTION public.complete_invoice_work_orders(p_company_id uuid, p_trip_ids text[])
RETURNS TABLE (id uuid, activities jsonb, status text, updated_at timestamptz)
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  stamp text := to_char(app.now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"');
BEGIN
  IF p_company_id IS NULL OR p_company_id IS DISTINCT FROM app.current_company_id() THEN
    RAISE EXCEPTION 'Work orders of another company cannot be completed' USING ERRCODE = '42501';
  END IF;
  RETURN QUERY
  UPDATE public.trips t
  SET activities = coalesce((
        SELECT jsonb_agg(CASE
                 WHEN jsonb_typeof(stop) <> 'object' THEN stop
                 ELSE stop || jsonb_build_object(
                        'isCompleted', true,
                        'completed_at', CASE WHEN (stop ->> 'isCompleted') = 'true'
                                                  AND coalesce(stop ->> 'completed_at', '') <> ''
                                             THEN stop -> 'completed_at' ELSE to_jsonb(stamp) END)
               END ORDER BY position)
        FROM jsonb_array_elements(CASE WHEN jsonb_typeof(t.activities) = 'array' THEN t.activities
                                       ELSE '[]'::jsonb END) WITH ORDINALITY AS s(stop, position)), '[]'::jsonb),
      status = 'completed'
  WHERE t.company_id = p_company_id
    AND t.id IN (SELECT candidate::uuid FROM unnest(p_trip_ids) AS candidate
                 WHERE candidate ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$')
  RETURNING t.id, t.activities, t.status, t.updated_at;
END
$$;
REVOKE ALL ON FUNCTION public.complete_invoice_work_orders(uuid, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.complete_invoice_work_orders(uuid, text[]) TO authenticated, service_role;
