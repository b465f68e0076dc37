-- Publishing a work order's stored route plan to its driver: a new route version of the driver's
-- assignment (created when the driver has none for this work order) holding the snapshot the phone
-- shows, and the plan row's published fields. A repeated request id is answered as the first call
-- was and writes nothing, so a retry after a lost answer never makes a second version.

ALTER TABLE public.driver_route_versions ADD COLUMN IF NOT EXISTS request_id text;
ALTER TABLE public.driver_route_versions ADD COLUMN IF NOT EXISTS snapshot jsonb;
ALTER TABLE public.driver_route_versions ADD COLUMN IF NOT EXISTS change_summary text;
CREATE UNIQUE INDEX IF NOT EXISTS driver_route_versions_request_idx
    ON public.driver_route_versions (company_id, request_id) WHERE request_id IS NOT NULL;

CREATE OR REPLACE FUNCTION public.publish_saved_driver_route(p_trip_id uuid, p_worker_id uuid,
    p_expected_updated_at timestamptz, p_plan_fingerprint text, p_request_id text, p_driver_snapshot jsonb,
    p_change_summary text DEFAULT NULL) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  earlier public.driver_route_versions;
  trip public.trips;
  stored public.work_order_route_plans;
  assignment public.driver_assignments;
  version_id uuid;
  next_number integer;
BEGIN
  IF p_request_id IS NULL OR length(btrim(p_request_id)) = 0 OR length(p_request_id) > 200 THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  -- Serialise calls of one request id so that two racing retries cannot both write.
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended(company::text || '/' || p_request_id, 3155));
  SELECT v.* INTO earlier FROM public.driver_route_versions v
   WHERE v.company_id = company AND v.request_id = p_request_id;
  IF earlier.id IS NOT NULL THEN
    IF NOT EXISTS (SELECT 1 FROM public.driver_assignments a
                    WHERE a.id = earlier.assignment_id AND a.trip_id = p_trip_id) THEN
      RAISE EXCEPTION 'The request id belongs to another work order' USING ERRCODE = '22023';
    END IF;
    RETURN earlier.id::text;
  END IF;

  trip := app.lock_route_plan_trip(p_trip_id, p_expected_updated_at);
  IF NOT app.is_route_fingerprint(p_plan_fingerprint) THEN
    RAISE EXCEPTION 'The route plan has no valid fingerprint' USING ERRCODE = '22023';
  END IF;
  IF p_driver_snapshot IS NULL OR jsonb_typeof(p_driver_snapshot) <> 'object' THEN
    RAISE EXCEPTION 'The driver route must be an object' USING ERRCODE = '22023';
  END IF;
  SELECT p.* INTO stored FROM public.work_order_route_plans p WHERE p.trip_id = trip.id FOR UPDATE;
  IF stored.id IS NULL OR stored.plan ->> 'fingerprint' IS DISTINCT FROM p_plan_fingerprint THEN
    RAISE EXCEPTION 'The route plan changed; save the work order again' USING ERRCODE = '40001';
  END IF;
  IF p_worker_id IS NULL
     OR NOT EXISTS (SELECT 1 FROM public.workers w WHERE w.id = p_worker_id AND w.company_id = company)
     OR trip.driver_id IS DISTINCT FROM p_worker_id THEN
    RAISE EXCEPTION 'The driver is not the work order''s driver' USING ERRCODE = '22023';
  END IF;

  SELECT a.* INTO assignment FROM public.driver_assignments a
   WHERE a.trip_id = trip.id AND a.worker_id = p_worker_id AND a.status IN ('assigned', 'active')
   ORDER BY a.assigned_at DESC LIMIT 1 FOR UPDATE;
  IF assignment.id IS NULL THEN
    INSERT INTO public.driver_assignments (company_id, trip_id, worker_id)
    VALUES (company, trip.id, p_worker_id) RETURNING * INTO assignment;
  END IF;
  SELECT coalesce(max(v.version_number), 0) + 1 INTO next_number
    FROM public.driver_route_versions v WHERE v.assignment_id = assignment.id;
  INSERT INTO public.driver_route_versions (company_id, assignment_id, version_number, stops, request_id, snapshot,
                                            change_summary)
  VALUES (company, assignment.id, next_number, coalesce(p_driver_snapshot -> 'stops', '[]'::jsonb), p_request_id,
          p_driver_snapshot, nullif(btrim(coalesce(p_change_summary, '')), ''))
  RETURNING id INTO version_id;
  UPDATE public.driver_assignments SET current_route_version_id = version_id WHERE id = assignment.id;
  UPDATE public.work_order_route_plans
     SET published_fingerprint = p_plan_fingerprint, published_snapshot = p_driver_snapshot,
         published_worker_id = p_worker_id, published_at = now()
   WHERE id = stored.id;
  RETURN version_id::text;
END
$$;
REVOKE ALL ON FUNCTION public.publish_saved_driver_route(uuid, uuid, timestamptz, text, text, jsonb, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.publish_saved_driver_route(uuid, uuid, timestamptz, text, text, jsonb, text)
    TO authenticated;
