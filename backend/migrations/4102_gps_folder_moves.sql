-- Moving GPS vehicles between the company's folders in one statement each. A vehicle is named by
-- its key (provider|account|vehicle) and its bare provider vehicle id: its memberships with the
-- key, and older memberships without a key that carry the bare id, are removed; a move then adds
-- one membership at the end of the target folder. They run as the caller, so the company's
-- policies of 1050 decide what is seen and written; a target that is not a folder of the caller's
-- company is refused with 42501.

-- The {vehicle_key, truck_id} pairs of p_vehicles, checked: a list of at most 1,000 objects of two
-- non-empty texts of at most 300 characters each, else 22023.
CREATE OR REPLACE FUNCTION app.gps_folder_vehicle_refs(p_vehicles jsonb)
RETURNS TABLE (ordinal bigint, vehicle_key text, truck_id text)
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  IF p_vehicles IS NULL OR jsonb_typeof(p_vehicles) <> 'array' OR jsonb_array_length(p_vehicles) > 1000 THEN
    RAISE EXCEPTION 'p_vehicles must be a list of at most 1000 vehicles' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_vehicles) e(item)
             WHERE jsonb_typeof(item) <> 'object'
                OR jsonb_typeof(item -> 'vehicle_key') IS DISTINCT FROM 'string'
                OR jsonb_typeof(item -> 'truck_id') IS DISTINCT FROM 'string'
                OR length(item ->> 'vehicle_key') NOT BETWEEN 1 AND 300
                OR length(item ->> 'truck_id') NOT BETWEEN 1 AND 300) THEN
    RAISE EXCEPTION 'every vehicle needs the texts vehicle_key and truck_id' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY SELECT e.ordinal, e.item ->> 'vehicle_key', e.item ->> 'truck_id'
               FROM jsonb_array_elements(p_vehicles) WITH ORDINALITY AS e(item, ordinal);
END
$$;
REVOKE ALL ON FUNCTION app.gps_folder_vehicle_refs(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.gps_folder_vehicle_refs(jsonb) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.unassign_gps_vehicles(p_vehicles jsonb) RETURNS void
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
BEGIN
  DELETE FROM public.truck_folder_assignments a
  USING app.gps_folder_vehicle_refs(p_vehicles) r
  WHERE a.vehicle_key = r.vehicle_key OR (a.vehicle_key IS NULL AND a.truck_id = r.truck_id);
END
$$;

CREATE OR REPLACE FUNCTION public.move_gps_vehicles_to_folder(p_vehicles jsonb, p_folder_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  v_end integer;
BEGIN
  IF p_folder_id IS NULL OR NOT app.is_company_gps_folder(p_folder_id) THEN
    RAISE EXCEPTION 'GPS folder not found' USING ERRCODE = '42501';
  END IF;
  PERFORM public.unassign_gps_vehicles(p_vehicles);
  SELECT coalesce(max(a.sort_order), -1) INTO v_end FROM public.truck_folder_assignments a WHERE a.folder_id = p_folder_id;
  -- A vehicle named twice gets one membership, at its first place.
  INSERT INTO public.truck_folder_assignments (company_id, truck_id, vehicle_key, folder_id, sort_order)
  SELECT app.current_company_id(), r.truck_id, r.vehicle_key, p_folder_id, v_end + row_number() OVER (ORDER BY r.ordinal)::integer
  FROM (SELECT DISTINCT ON (x.vehicle_key) x.ordinal, x.vehicle_key, x.truck_id
        FROM app.gps_folder_vehicle_refs(p_vehicles) x ORDER BY x.vehicle_key, x.ordinal) r;
END
$$;

CREATE OR REPLACE FUNCTION public.unassign_gps_vehicle(p_vehicle_key text, p_truck_id text) RETURNS void
LANGUAGE sql SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT public.unassign_gps_vehicles(jsonb_build_array(jsonb_build_object('vehicle_key', p_vehicle_key, 'truck_id', p_truck_id)))
$$;

CREATE OR REPLACE FUNCTION public.move_gps_vehicle_to_folder(p_vehicle_key text, p_truck_id text, p_folder_id uuid) RETURNS void
LANGUAGE sql SECURITY INVOKER
SET search_path = ''
AS $$
  SELECT public.move_gps_vehicles_to_folder(
    jsonb_build_array(jsonb_build_object('vehicle_key', p_vehicle_key, 'truck_id', p_truck_id)), p_folder_id)
$$;

REVOKE ALL ON FUNCTION public.unassign_gps_vehicles(jsonb), public.move_gps_vehicles_to_folder(jsonb, uuid),
    public.unassign_gps_vehicle(text, text), public.move_gps_vehicle_to_folder(text, text, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.unassign_gps_vehicles(jsonb), public.move_gps_vehicles_to_folder(jsonb, uuid),
    public.unassign_gps_vehicle(text, text), public.move_gps_vehicle_to_folder(text, text, uuid) TO authenticated, service_role;
