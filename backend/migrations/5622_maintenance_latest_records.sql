-- The service-due rows of the fleet screen and the home page need, for each active schedule of a
-- vehicle, the latest record that matches it: of the same kind and name (trimmed, whatever its
-- case), written for that schedule or for none; the latest by service date, then by when it was
-- written, then by id. They read every record the vehicles ever had (a busy fleet's years are tens
-- of thousands) to pick those few. This answers the picked ones, each once, by id.
--
-- Read with the caller's rights: the tables' own row filters apply.
--
-- Each plan's latest record is the first of its vehicle and kind in the index below that matches
-- it. The planner, which cannot tell that the first usually does, would rather read all of the
-- kind's records (one page each) and sort them, and compile the statement for its guessed cost:
-- 131 ms against 11 ms for 600 plans of ten years' records each. The function forbids both.

CREATE INDEX IF NOT EXISTS maintenance_records_latest_idx
    ON public.maintenance_records (truck_id, maintenance_type, service_date DESC, created_at DESC, id);

CREATE OR REPLACE FUNCTION public.maintenance_latest_records(p_truck_ids uuid[])
RETURNS SETOF public.maintenance_records
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
SET enable_bitmapscan = off
SET jit = off
AS $$
  SELECT DISTINCT ON (latest.id) latest.*
  FROM public.maintenance_schedules s
  CROSS JOIN LATERAL (
    SELECT r.*
    FROM public.maintenance_records r
    WHERE r.truck_id = s.truck_id
      AND r.maintenance_type = s.maintenance_type
      AND (r.schedule_id IS NULL OR r.schedule_id = s.id)
      AND lower(btrim(coalesce(r.custom_type_name, ''), E' \t\n\r\f\v'))
          = lower(btrim(coalesce(s.custom_type_name, ''), E' \t\n\r\f\v'))
    ORDER BY r.service_date DESC, r.created_at DESC, r.id
    LIMIT 1
  ) latest
  WHERE s.truck_id = ANY (p_truck_ids) AND s.is_active
  ORDER BY latest.id
$$;
REVOKE ALL ON FUNCTION public.maintenance_latest_records(uuid[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.maintenance_latest_records(uuid[]) TO authenticated, service_role;
