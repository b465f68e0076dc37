-- The public tracking page hands its anonymous reader only what it shows of the work order's goods:
-- each line's type, quantity and weight with its unit. Every other key a goods line may hold (a
-- price, an internal note, the sealed additional text, whatever an import left there) stays in
-- the company.

CREATE OR REPLACE FUNCTION app.shared_tracking_page(p_token text) RETURNS jsonb
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  link public.shared_tracking_sessions;
  trip record;
  position record;
  eta record;
  page jsonb;
BEGIN
  IF p_token IS NULL OR p_token !~ '^[A-Za-z0-9_-]{43}$' THEN
    RETURN NULL;
  END IF;
  SELECT * INTO link FROM public.shared_tracking_sessions s WHERE s.share_token = p_token;
  IF NOT FOUND OR NOT app.is_live_share(link) THEN
    RETURN NULL;
  END IF;
  IF link.last_accessed_at IS NULL OR link.last_accessed_at <= app.now() - interval '1 minute' THEN
    UPDATE public.shared_tracking_sessions s SET last_accessed_at = app.now() WHERE s.id = link.id;
  END IF;
  page := jsonb_build_object('vehicleName', link.vehicle_name, 'plateNumber', link.plate_number,
                             'preset', link.sharing_preset,
                             'expiresAt', to_char(link.expires_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'));
  SELECT p.latitude, p.longitude, p.speed, p.direction, p.vehicle_status, p.address, p.gps_timestamp, p.updated_at
  INTO position FROM public.live_vehicle_positions p WHERE p.session_id = link.id;
  IF FOUND THEN
    page := page || jsonb_build_object('position', jsonb_build_object('latitude', position.latitude,
      'longitude', position.longitude, 'speed', position.speed, 'direction', position.direction,
      'status', position.vehicle_status, 'address', position.address,
      'gpsTime', to_char(position.gps_timestamp AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'),
      'updatedAt', to_char(position.updated_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"')));
  END IF;
  IF link.trip_id IS NOT NULL AND link.sharing_preset IN ('location_eta', 'delivery_details') THEN
    SELECT e.predicted_arrival_at, e.status, e.target_activity_index INTO eta FROM public.gps_eta_predictions e
    WHERE e.trip_id = link.trip_id AND e.truck_id = link.truck_id
    ORDER BY e.computed_at DESC LIMIT 1;
    IF FOUND THEN
      page := page || jsonb_build_object('eta', jsonb_build_object(
        'arrivalAt', to_char(eta.predicted_arrival_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'),
        'status', eta.status));
    END IF;
  END IF;
  IF link.trip_id IS NOT NULL AND link.sharing_preset = 'delivery_details' THEN
    SELECT t.trip_number, t.activities, t.goods INTO trip FROM public.trips t WHERE t.id = link.trip_id;
    IF FOUND THEN
      page := page || jsonb_build_object('workOrder', jsonb_build_object('number', trip.trip_number,
        'stops', coalesce((SELECT jsonb_agg(jsonb_build_object('type', s ->> 'type', 'address', s ->> 'address',
                                                               'time', s ->> 'dateTime',
                                                               'done', coalesce(s -> 'isCompleted' = 'true'::jsonb, false))
                                            ORDER BY n)
                           FROM jsonb_array_elements(CASE WHEN jsonb_typeof(trip.activities) = 'array'
                                                     THEN trip.activities ELSE '[]'::jsonb END) WITH ORDINALITY AS e(s, n)
                           WHERE jsonb_typeof(s) = 'object'), '[]'::jsonb),
        'goods', coalesce((SELECT jsonb_agg(jsonb_strip_nulls(jsonb_build_object(
                                  'type', CASE WHEN jsonb_typeof(g -> 'type') = 'string' THEN g -> 'type' END,
                                  'quantity', CASE WHEN jsonb_typeof(g -> 'quantity') = 'number' THEN g -> 'quantity' END,
                                  'weight', CASE WHEN jsonb_typeof(g -> 'weight') = 'number' THEN g -> 'weight' END,
                                  'weightUnit', CASE WHEN jsonb_typeof(g -> 'weightUnit') = 'string' THEN g -> 'weightUnit' END))
                                ORDER BY n)
                           FROM jsonb_array_elements(CASE WHEN jsonb_typeof(trip.goods) = 'array'
                                                     THEN trip.goods ELSE '[]'::jsonb END) WITH ORDINALITY AS e(g, n)
                           WHERE jsonb_typeof(g) = 'object'), '[]'::jsonb)));
      IF link.share_documents THEN
        page := page || jsonb_build_object('documents', coalesce((
          SELECT jsonb_agg(jsonb_strip_nulls(jsonb_build_object('name', f.name, 'label', f.label,
                                                                'file', CASE WHEN f.bucket IS NOT NULL THEN f.n END))
                           ORDER BY f.n)
          FROM app.shared_tracking_chosen_files(link) f), '[]'::jsonb));
      END IF;
    END IF;
  END IF;
  RETURN page;
END
$$;
REVOKE ALL ON FUNCTION app.shared_tracking_page(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.shared_tracking_page(text) TO service_role;
