-- The chosen documents of a delivery-details link open from its public page: the page lists each
-- stored one with its place in the list ("file"), for which the server hands out a link of five
-- minutes, and the server reads the file by that place while the link is live. A document is
-- offered only when its object lies in the link's company folder of a work-order bucket.

-- The link's chosen documents of its work order, in the page's order, with the object each is
-- stored as (none when it is not a stored object of the link's company).
CREATE OR REPLACE FUNCTION app.shared_tracking_chosen_files(link public.shared_tracking_sessions)
RETURNS TABLE (n bigint, name text, label text, bucket text, path text)
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT row_number() OVER (ORDER BY a.uploaded_at, a.id), a.file_name, a.label,
         CASE WHEN stored THEN a.storage_bucket END, CASE WHEN stored THEN a.storage_path END
  FROM public.shared_tracking_session_documents d
  JOIN public.trip_custom_attachments a ON a.id = d.attachment_id AND a.trip_id = link.trip_id
  CROSS JOIN LATERAL (SELECT coalesce(
      a.storage_bucket IN ('trip_custom_attachments', 'work_order_documents', 'cmr_photos')
      AND a.storage_path !~ '[\\[:cntrl:]]'
      AND split_part(a.storage_path, '/', 1) = link.company_id::text
      AND NOT EXISTS (SELECT 1 FROM unnest(string_to_array(a.storage_path, '/')) AS segment
                      WHERE segment IN ('', '.', '..')), false) AS stored) checked
  WHERE d.session_id = link.id AND a.company_id = link.company_id
$$;
REVOKE ALL ON FUNCTION app.shared_tracking_chosen_files(public.shared_tracking_sessions) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.shared_tracking_chosen_files(public.shared_tracking_sessions) TO service_role;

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
        'goods', CASE WHEN jsonb_typeof(trip.goods) = 'array' THEN trip.goods ELSE '[]'::jsonb END));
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

-- The stored object of the page's document at place p_file, while the link is live and shows its
-- documents; none otherwise.
CREATE OR REPLACE FUNCTION app.shared_tracking_document(p_token text, p_file bigint)
RETURNS TABLE (bucket text, path text, name text)
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  link public.shared_tracking_sessions;
BEGIN
  IF p_token IS NULL OR p_token !~ '^[A-Za-z0-9_-]{43}$' THEN
    RETURN;
  END IF;
  SELECT * INTO link FROM public.shared_tracking_sessions s WHERE s.share_token = p_token;
  IF NOT FOUND OR NOT app.is_live_share(link) OR link.trip_id IS NULL
     OR link.sharing_preset IS DISTINCT FROM 'delivery_details' OR NOT link.share_documents THEN
    RETURN;
  END IF;
  RETURN QUERY SELECT f.bucket, f.path, f.name FROM app.shared_tracking_chosen_files(link) f
               WHERE f.n = p_file AND f.bucket IS NOT NULL;
END
$$;
REVOKE ALL ON FUNCTION app.shared_tracking_document(text, bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.shared_tracking_document(text, bigint) TO service_role;
