-- The arrival geofences of a work order, rebuilt in one transaction after each save. The work
-- order's row is locked first, so two rebuilds of one work order at once (the editor's save and
-- the detail view's) run one after the other and leave one set; a failure leaves the set before.
-- Both procedures run with the caller's rights: the rows' own policies decide.

-- Switches off the active links of a work order (of one stop when p_activity_index is given) and
-- their geofences together; answers the number of links switched off.
CREATE OR REPLACE FUNCTION public.deactivate_trip_arrival_geofences(p_trip_id uuid, p_activity_index integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  switched integer;
BEGIN
  IF p_trip_id IS NULL THEN
    RAISE EXCEPTION 'A work order is required' USING ERRCODE = '22023';
  END IF;
  WITH ended AS (
    UPDATE public.trip_geofence_links l SET is_active = false, updated_at = now()
    WHERE l.trip_id = p_trip_id AND l.is_active
      AND (p_activity_index IS NULL OR l.activity_index = p_activity_index)
    RETURNING l.geofence_id
  ), geofences AS (
    UPDATE public.geofences g SET is_active = false
    WHERE g.id IN (SELECT e.geofence_id FROM ended e) AND g.is_active
    RETURNING g.id
  )
  SELECT count(*) INTO switched FROM ended;
  RETURN switched;
END
$$;
REVOKE ALL ON FUNCTION public.deactivate_trip_arrival_geofences(uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.deactivate_trip_arrival_geofences(uuid, integer) TO authenticated, service_role;

-- p_plans: an array of {"activity_index", "activity_type", "name", "description", "lat", "lng",
-- "radius", "truck_id", "alert_settings"}, one circle and one link per plan, in order. Answers
-- the ids of the geofences built, in plan order.
CREATE OR REPLACE FUNCTION public.rebuild_trip_arrival_geofences(p_trip_id uuid, p_plans jsonb)
RETURNS uuid[]
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  plan jsonb;
  built uuid;
  built_ids uuid[] := '{}';
BEGIN
  IF p_trip_id IS NULL THEN
    RAISE EXCEPTION 'A work order is required' USING ERRCODE = '22023';
  END IF;
  IF p_plans IS NULL OR jsonb_typeof(p_plans) <> 'array' OR jsonb_array_length(p_plans) > 200 THEN
    RAISE EXCEPTION 'The arrival geofence plans must be a list of at most 200' USING ERRCODE = '22023';
  END IF;
  PERFORM 1 FROM public.trips t WHERE t.id = p_trip_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Work order not found' USING ERRCODE = 'P0002';
  END IF;
  PERFORM public.deactivate_trip_arrival_geofences(p_trip_id, NULL);
  FOR plan IN SELECT value FROM jsonb_array_elements(p_plans) LOOP
    IF jsonb_typeof(plan) <> 'object' OR jsonb_typeof(plan -> 'activity_index') IS DISTINCT FROM 'number'
       OR jsonb_typeof(plan -> 'lat') IS DISTINCT FROM 'number' OR jsonb_typeof(plan -> 'lng') IS DISTINCT FROM 'number'
       OR jsonb_typeof(plan -> 'radius') IS DISTINCT FROM 'number' THEN
      RAISE EXCEPTION 'An arrival geofence plan needs a stop index, a position and a radius' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.geofences (name, type, coordinates, radius, description, is_active, assigned_truck_ids,
                                  assigned_driver_ids, alert_settings)
    VALUES (plan ->> 'name', 'circle',
            jsonb_build_array(jsonb_build_object('lat', (plan -> 'lat'), 'lng', (plan -> 'lng'))),
            (plan ->> 'radius')::double precision, plan ->> 'description', true,
            CASE WHEN coalesce(plan ->> 'truck_id', '') = '' THEN '{}'::uuid[]
                 ELSE ARRAY[(plan ->> 'truck_id')::uuid] END,
            '{}', plan -> 'alert_settings')
    RETURNING id INTO built;
    INSERT INTO public.trip_geofence_links (trip_id, geofence_id, truck_id, activity_type, activity_index, is_active)
    VALUES (p_trip_id, built, nullif(plan ->> 'truck_id', '')::uuid, plan ->> 'activity_type',
            (plan ->> 'activity_index')::integer, true);
    built_ids := built_ids || built;
  END LOOP;
  RETURN built_ids;
END
$$;
REVOKE ALL ON FUNCTION public.rebuild_trip_arrival_geofences(uuid, jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.rebuild_trip_arrival_geofences(uuid, jsonb) TO authenticated, service_role;
