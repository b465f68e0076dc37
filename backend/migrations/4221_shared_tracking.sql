-- Public tracking links of a GPS vehicle: one session per link, behind an unguessable token (32
-- random bytes, base64url) that only the link, the page's requests and its realtime topic carry.
-- Office members of the company read their company's links; a client changes only what a link's
-- manager may change afterwards (stopping it, turning its documents off, its recipient and the
-- outcome of its e-mail); everything else is written by the procedures below, which check the
-- caller's company and role themselves. The last position of a live link is kept per session; it
-- is written only for a live link of the caller's company.
--
-- Instants are timestamptz: a time the client sends without a zone is refused where it matters
-- (the expiry), since read as UTC it would move the link's end by the client's offset.

CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA extensions;

CREATE OR REPLACE FUNCTION app.new_share_token() RETURNS text
LANGUAGE sql VOLATILE
SET search_path = ''
AS $$
  SELECT rtrim(translate(encode(extensions.gen_random_bytes(32), 'base64'), '+/', '-_'), '=')
$$;
REVOKE ALL ON FUNCTION app.new_share_token() FROM PUBLIC;

CREATE TABLE IF NOT EXISTS public.shared_tracking_sessions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    vehicle_id text NOT NULL CHECK (length(vehicle_id) BETWEEN 1 AND 200),
    vehicle_name text NOT NULL CHECK (length(vehicle_name) <= 200),
    plate_number text CHECK (length(plate_number) <= 50),
    gps_provider text NOT NULL CHECK (gps_provider IN ('RangeGPS', 'AdvanceGPS', 'Eurowag')),
    gps_account_id text NOT NULL DEFAULT '' CHECK (length(gps_account_id) <= 500),
    provider_account_id text CHECK (length(provider_account_id) <= 500),
    provider_vehicle_id text CHECK (length(provider_vehicle_id) <= 200),
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    vehicle_identity_id uuid,
    share_token text NOT NULL DEFAULT app.new_share_token() CHECK (share_token ~ '^[A-Za-z0-9_-]{43}$'),
    recipient_name text CHECK (length(recipient_name) <= 200),
    recipient_email text CHECK (length(recipient_email) <= 320 AND recipient_email !~ '[\r\n\x01-\x1f]'),
    recipient_email_source text CHECK (recipient_email_source IN ('client', 'supplier', 'custom')),
    share_documents boolean NOT NULL DEFAULT true,
    notify_on_document_upload boolean NOT NULL DEFAULT false,
    sharing_preset text NOT NULL DEFAULT 'delivery_details'
        CHECK (sharing_preset IN ('location', 'location_eta', 'delivery_details')),
    audience_name text CHECK (length(audience_name) <= 200),
    document_audience_mode text NOT NULL DEFAULT 'selected' CHECK (document_audience_mode IN ('all_shared', 'selected')),
    team_arrival_alerts boolean NOT NULL DEFAULT false,
    customer_arrival_alerts boolean NOT NULL DEFAULT false,
    customer_arrival_email boolean NOT NULL DEFAULT false,
    expiration_type text NOT NULL DEFAULT 'never' CHECK (expiration_type IN ('never', 'work_order', 'duration', 'custom')),
    expires_at timestamptz,
    trip_id uuid REFERENCES public.trips (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    last_accessed_at timestamptz,
    is_active boolean NOT NULL DEFAULT true,
    created_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    location_stopped_at timestamptz,
    last_notification_status text
        CHECK (last_notification_status IN ('pending', 'processing', 'sent', 'failed', 'delivery_unknown')),
    last_notification_error text CHECK (length(last_notification_error) <= 500),
    last_notification_at timestamptz,
    CONSTRAINT shared_tracking_sessions_token_unique UNIQUE (share_token),
    CONSTRAINT shared_tracking_sessions_expiry CHECK (expiration_type NOT IN ('duration', 'custom') OR expires_at IS NOT NULL)
);
CREATE INDEX IF NOT EXISTS shared_tracking_sessions_company_idx
    ON public.shared_tracking_sessions (company_id, created_at DESC) WHERE is_active;
CREATE INDEX IF NOT EXISTS shared_tracking_sessions_trip_idx
    ON public.shared_tracking_sessions (trip_id) WHERE is_active;

-- The documents a link offers (its audience's choice).
CREATE TABLE IF NOT EXISTS public.shared_tracking_session_documents (
    session_id uuid NOT NULL REFERENCES public.shared_tracking_sessions (id) ON DELETE CASCADE,
    attachment_id uuid NOT NULL REFERENCES public.trip_custom_attachments (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    created_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (session_id, attachment_id)
);

CREATE TABLE IF NOT EXISTS public.live_vehicle_positions (
    session_id uuid PRIMARY KEY REFERENCES public.shared_tracking_sessions (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    latitude double precision NOT NULL CHECK (latitude BETWEEN -90 AND 90),
    longitude double precision NOT NULL CHECK (longitude BETWEEN -180 AND 180),
    speed double precision,
    direction double precision,
    is_engine_on boolean,
    vehicle_status text NOT NULL CHECK (vehicle_status IN ('moving', 'idle', 'stopped')),
    address text CHECK (length(address) <= 500),
    gps_timestamp timestamptz,
    updated_at timestamptz NOT NULL DEFAULT now()
);

-- Whether a link is live now: active, its location not stopped, not past its expiry.
CREATE OR REPLACE FUNCTION app.is_live_share(s public.shared_tracking_sessions) RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT s.is_active AND s.location_stopped_at IS NULL AND (s.expires_at IS NULL OR s.expires_at > app.now())
$$;

CREATE OR REPLACE FUNCTION app.is_office_role() RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT auth.uid() IS NOT NULL AND app.current_company_id() IS NOT NULL
     AND app.current_member_role() IN ('owner', 'admin', 'member')
$$;
REVOKE ALL ON FUNCTION app.is_office_role() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_office_role() TO authenticated;

-- A client's change of a link: stopping it and turning its documents off (never back on), the
-- recipient and the e-mail's outcome; every other column stays as it was.
CREATE OR REPLACE FUNCTION app.guard_shared_tracking_update() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  -- The server, and the procedures below (running as their owner), write what they checked.
  IF auth.uid() IS NULL OR current_user <> 'authenticated' THEN
    RETURN NEW;
  END IF;
  IF (NEW.is_active AND NOT OLD.is_active) OR (NEW.share_documents AND NOT OLD.share_documents)
     OR (NEW.notify_on_document_upload AND NOT OLD.notify_on_document_upload) THEN
    RAISE EXCEPTION 'A stopped link or hidden documents cannot be turned on again here' USING ERRCODE = '42501';
  END IF;
  IF (to_jsonb(NEW) - ARRAY['is_active', 'share_documents', 'notify_on_document_upload', 'recipient_email',
        'recipient_email_source', 'last_notification_status', 'last_notification_error', 'last_notification_at'])
     IS DISTINCT FROM
     (to_jsonb(OLD) - ARRAY['is_active', 'share_documents', 'notify_on_document_upload', 'recipient_email',
        'recipient_email_source', 'last_notification_status', 'last_notification_error', 'last_notification_at']) THEN
    RAISE EXCEPTION 'Only the link''s state, recipient and e-mail outcome can be changed' USING ERRCODE = '42501';
  END IF;
  IF NOT NEW.is_active AND OLD.is_active AND NEW.location_stopped_at IS NULL THEN
    NEW.location_stopped_at := app.now();
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS shared_tracking_sessions_guard ON public.shared_tracking_sessions;
CREATE TRIGGER shared_tracking_sessions_guard BEFORE UPDATE ON public.shared_tracking_sessions
    FOR EACH ROW EXECUTE FUNCTION app.guard_shared_tracking_update();

-- A position: for a live link of the caller's company only, its company the link's.
CREATE OR REPLACE FUNCTION app.guard_live_vehicle_position() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  link public.shared_tracking_sessions;
BEGIN
  SELECT * INTO link FROM public.shared_tracking_sessions s WHERE s.id = NEW.session_id;
  IF NOT FOUND OR NOT app.is_live_share(link)
     OR (auth.uid() IS NOT NULL AND link.company_id IS DISTINCT FROM app.current_company_id()) THEN
    RAISE EXCEPTION 'The tracking link is not live' USING ERRCODE = '42501';
  END IF;
  NEW.company_id := link.company_id;
  NEW.updated_at := app.now();
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS live_vehicle_positions_guard ON public.live_vehicle_positions;
CREATE TRIGGER live_vehicle_positions_guard BEFORE INSERT OR UPDATE ON public.live_vehicle_positions
    FOR EACH ROW EXECUTE FUNCTION app.guard_live_vehicle_position();

-- A work order's links end when it is completed or cancelled, or moves to another truck.
CREATE OR REPLACE FUNCTION app.end_work_order_shares() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NEW.status IN ('completed', 'cancelled') OR NEW.truck_id IS DISTINCT FROM OLD.truck_id THEN
    UPDATE public.shared_tracking_sessions s SET is_active = false, location_stopped_at = coalesce(s.location_stopped_at, app.now())
    WHERE s.trip_id = NEW.id AND s.expiration_type = 'work_order' AND s.is_active
      AND (NEW.status IN ('completed', 'cancelled') OR s.truck_id IS DISTINCT FROM NEW.truck_id);
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.end_work_order_shares() FROM PUBLIC;
DROP TRIGGER IF EXISTS trips_end_shares ON public.trips;
CREATE TRIGGER trips_end_shares AFTER UPDATE OF status, truck_id ON public.trips
    FOR EACH ROW EXECUTE FUNCTION app.end_work_order_shares();

ALTER TABLE public.shared_tracking_sessions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.shared_tracking_session_documents ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.live_vehicle_positions ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS shared_tracking_sessions_read ON public.shared_tracking_sessions;
CREATE POLICY shared_tracking_sessions_read ON public.shared_tracking_sessions FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_role()));
DROP POLICY IF EXISTS shared_tracking_sessions_update ON public.shared_tracking_sessions;
CREATE POLICY shared_tracking_sessions_update ON public.shared_tracking_sessions FOR UPDATE TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_role()))
    WITH CHECK (company_id = (SELECT app.current_company_id()));
DROP POLICY IF EXISTS shared_tracking_session_documents_read ON public.shared_tracking_session_documents;
CREATE POLICY shared_tracking_session_documents_read ON public.shared_tracking_session_documents FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_role()));
DROP POLICY IF EXISTS live_vehicle_positions_read ON public.live_vehicle_positions;
CREATE POLICY live_vehicle_positions_read ON public.live_vehicle_positions FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_role()));
DROP POLICY IF EXISTS live_vehicle_positions_write ON public.live_vehicle_positions;
CREATE POLICY live_vehicle_positions_write ON public.live_vehicle_positions FOR INSERT TO authenticated
    WITH CHECK ((SELECT app.is_office_role()));
DROP POLICY IF EXISTS live_vehicle_positions_rewrite ON public.live_vehicle_positions;
CREATE POLICY live_vehicle_positions_rewrite ON public.live_vehicle_positions FOR UPDATE TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_role()));

REVOKE ALL ON public.shared_tracking_sessions, public.shared_tracking_session_documents, public.live_vehicle_positions
    FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.shared_tracking_sessions, public.shared_tracking_session_documents, public.live_vehicle_positions
    TO authenticated;
GRANT UPDATE (is_active, share_documents, notify_on_document_upload, recipient_email, recipient_email_source,
              last_notification_status, last_notification_error, last_notification_at)
    ON public.shared_tracking_sessions TO authenticated;
GRANT INSERT (session_id, latitude, longitude, speed, direction, is_engine_on, vehicle_status, address, gps_timestamp,
              updated_at),
      UPDATE (session_id, latitude, longitude, speed, direction, is_engine_on, vehicle_status, address, gps_timestamp,
              updated_at)
    ON public.live_vehicle_positions TO authenticated;
GRANT ALL ON public.shared_tracking_sessions, public.shared_tracking_session_documents, public.live_vehicle_positions
    TO service_role;

-- The caller as an office member of their company, else refused.
CREATE OR REPLACE FUNCTION app.require_share_manager() RETURNS uuid
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
BEGIN
  IF NOT app.is_office_role() THEN
    RAISE EXCEPTION 'Only office members of the company manage tracking links' USING ERRCODE = '42501';
  END IF;
  RETURN app.current_company_id();
END
$$;
REVOKE ALL ON FUNCTION app.require_share_manager() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_share_manager() TO authenticated;

-- An instant the client sends: ISO 8601 with a zone or offset, else refused.
CREATE OR REPLACE FUNCTION app.zoned_instant(p_text text, p_field text) RETURNS timestamptz
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  IF p_text IS NULL OR btrim(p_text) = '' THEN
    RETURN NULL;
  END IF;
  IF p_text !~ '(Z|z|[+-][0-9]{2}(:?[0-9]{2})?)$' THEN
    RAISE EXCEPTION '% needs a time zone (UTC or an offset)', p_field USING ERRCODE = '22007';
  END IF;
  RETURN p_text::timestamptz;
END
$$;

-- The documents of a session among its work order's attachments: replaces its list.
CREATE OR REPLACE FUNCTION app.set_share_documents(p_session public.shared_tracking_sessions, p_ids jsonb) RETURNS void
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  DELETE FROM public.shared_tracking_session_documents d WHERE d.session_id = p_session.id;
  IF p_ids IS NULL OR jsonb_typeof(p_ids) <> 'array' OR jsonb_array_length(p_ids) = 0 THEN
    RETURN;
  END IF;
  IF p_session.trip_id IS NULL THEN
    RAISE EXCEPTION 'Documents need the link''s work order' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM jsonb_array_elements_text(p_ids) AS i(id)
             WHERE i.id !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
                OR NOT EXISTS (SELECT 1 FROM public.trip_custom_attachments a
                               WHERE a.id = i.id::uuid AND a.trip_id = p_session.trip_id
                                 AND a.company_id = p_session.company_id)) THEN
    RAISE EXCEPTION 'A document is not among the work order''s attachments' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.shared_tracking_session_documents (session_id, attachment_id, company_id)
  SELECT DISTINCT p_session.id, i.id::uuid, p_session.company_id FROM jsonb_array_elements_text(p_ids) AS i(id);
END
$$;
REVOKE ALL ON FUNCTION app.set_share_documents(public.shared_tracking_sessions, jsonb) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.create_shared_tracking_audience(p_session jsonb) RETURNS public.shared_tracking_sessions
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_share_manager();
  me uuid := auth.uid();
  link record;
  trip uuid;
  expiry timestamptz;
  kind text;
  emailing boolean;
  documents boolean;
  created public.shared_tracking_sessions;
BEGIN
  IF p_session IS NULL OR jsonb_typeof(p_session) <> 'object' THEN
    RAISE EXCEPTION 'The link is a JSON object' USING ERRCODE = '22023';
  END IF;
  -- The truck's active GPS link with an active login, both of the caller's company.
  SELECT l.truck_id, l.provider_account_id, l.provider_vehicle_id, k.vehicle_identity_id INTO link
  FROM public.gps_truck_provider_links l
  JOIN public.gps_geofence_accounts a ON a.id = l.geofence_account_id AND a.company_id = company AND a.is_active
  JOIN public.trucks k ON k.id = l.truck_id AND k.company_id = company
  WHERE l.company_id = company AND l.is_active
    AND l.provider_account_id = p_session ->> 'provider_account_id'
    AND l.provider_vehicle_id = p_session ->> 'provider_vehicle_id'
    AND l.truck_id::text = p_session ->> 'truck_id';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'The gps vehicle link does not belong to the company' USING ERRCODE = '42501';
  END IF;
  IF nullif(p_session ->> 'trip_id', '') IS NOT NULL THEN
    SELECT t.id INTO trip FROM public.trips t
    WHERE t.id::text = p_session ->> 'trip_id' AND t.company_id = company AND t.truck_id = link.truck_id;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The work order must run on the canonical backend gps vehicle link''s truck' USING ERRCODE = '42501';
    END IF;
  END IF;
  kind := coalesce(nullif(p_session ->> 'expiration_type', ''), 'never');
  IF kind = 'work_order' AND trip IS NULL THEN
    RAISE EXCEPTION 'A work-order link needs its work order' USING ERRCODE = '22023';
  END IF;
  expiry := app.zoned_instant(p_session ->> 'expires_at', 'expires_at');
  IF kind IN ('duration', 'custom') AND (expiry IS NULL OR expiry <= app.now()) THEN
    RAISE EXCEPTION 'The link''s expiry must lie in the future' USING ERRCODE = '22023';
  END IF;
  IF kind IN ('never', 'work_order') THEN
    expiry := NULL;
  END IF;
  emailing := coalesce((p_session ->> 'customer_arrival_email')::boolean, false);
  IF emailing AND NOT EXISTS (SELECT 1 FROM public.gmail_connections g
                              WHERE g.user_id = me AND g.company_id = company AND g.is_connected) THEN
    RAISE EXCEPTION 'Customer e-mails need you to connect gmail first' USING ERRCODE = '22023';
  END IF;
  documents := coalesce((p_session ->> 'share_documents')::boolean, true)
               AND coalesce(p_session ->> 'sharing_preset', 'delivery_details') = 'delivery_details';
  INSERT INTO public.shared_tracking_sessions (company_id, vehicle_id, vehicle_name, plate_number, gps_provider,
      gps_account_id, provider_account_id, provider_vehicle_id, truck_id, vehicle_identity_id, recipient_name,
      recipient_email, recipient_email_source, share_documents, notify_on_document_upload, sharing_preset, audience_name,
      document_audience_mode, team_arrival_alerts, customer_arrival_alerts, customer_arrival_email, expiration_type,
      expires_at, trip_id, is_active, created_by)
  VALUES (company, p_session ->> 'vehicle_id', coalesce(p_session ->> 'vehicle_name', ''), nullif(p_session ->> 'plate_number', ''),
      p_session ->> 'gps_provider', coalesce(p_session ->> 'gps_account_id', ''), link.provider_account_id,
      link.provider_vehicle_id, link.truck_id, link.vehicle_identity_id, nullif(p_session ->> 'recipient_name', ''),
      nullif(p_session ->> 'recipient_email', ''), nullif(p_session ->> 'recipient_email_source', ''), documents,
      documents AND coalesce((p_session ->> 'notify_on_document_upload')::boolean, false),
      coalesce(p_session ->> 'sharing_preset', 'delivery_details'), nullif(p_session ->> 'audience_name', ''), 'selected',
      coalesce((p_session ->> 'team_arrival_alerts')::boolean, false),
      coalesce((p_session ->> 'customer_arrival_alerts')::boolean, false), emailing, kind, expiry, trip, true, me)
  RETURNING * INTO created;
  IF documents THEN
    PERFORM app.set_share_documents(created, p_session -> 'document_ids');
  END IF;
  RETURN created;
END
$$;
REVOKE ALL ON FUNCTION public.create_shared_tracking_audience(jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.create_shared_tracking_audience(jsonb) TO authenticated;

CREATE OR REPLACE FUNCTION public.update_shared_tracking_audience(p_session_id uuid, p_preferences jsonb)
RETURNS public.shared_tracking_sessions
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_share_manager();
  updated public.shared_tracking_sessions;
  preset text;
  documents boolean;
BEGIN
  IF p_preferences IS NULL OR jsonb_typeof(p_preferences) <> 'object' THEN
    RAISE EXCEPTION 'The preferences are a JSON object' USING ERRCODE = '22023';
  END IF;
  preset := coalesce(p_preferences ->> 'sharing_preset', 'delivery_details');
  documents := coalesce((p_preferences ->> 'share_documents')::boolean, false) AND preset = 'delivery_details';
  UPDATE public.shared_tracking_sessions s SET
      sharing_preset = preset,
      audience_name = nullif(p_preferences ->> 'audience_name', ''),
      share_documents = documents,
      notify_on_document_upload = documents AND coalesce((p_preferences ->> 'notify_on_document_upload')::boolean, false),
      team_arrival_alerts = coalesce((p_preferences ->> 'team_arrival_alerts')::boolean, false),
      customer_arrival_alerts = coalesce((p_preferences ->> 'customer_arrival_alerts')::boolean, false),
      customer_arrival_email = coalesce((p_preferences ->> 'customer_arrival_email')::boolean, false),
      document_audience_mode = 'selected'
  WHERE s.id = p_session_id AND s.company_id = company
  RETURNING * INTO updated;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'No such tracking link' USING ERRCODE = 'P0002';
  END IF;
  IF documents THEN
    PERFORM app.set_share_documents(updated, p_preferences -> 'document_ids');
  ELSE
    DELETE FROM public.shared_tracking_session_documents d WHERE d.session_id = updated.id;
  END IF;
  RETURN updated;
END
$$;
REVOKE ALL ON FUNCTION public.update_shared_tracking_audience(uuid, jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.update_shared_tracking_audience(uuid, jsonb) TO authenticated;

CREATE OR REPLACE FUNCTION public.get_shared_tracking_audience_document_ids(p_session_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_share_manager();
BEGIN
  RETURN coalesce((SELECT jsonb_agg(d.attachment_id::text ORDER BY d.created_at, d.attachment_id)
                   FROM public.shared_tracking_session_documents d
                   JOIN public.shared_tracking_sessions s ON s.id = d.session_id AND s.company_id = company
                   WHERE d.session_id = p_session_id), '[]'::jsonb);
END
$$;
REVOKE ALL ON FUNCTION public.get_shared_tracking_audience_document_ids(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_shared_tracking_audience_document_ids(uuid) TO authenticated;

-- The work order's attachments that a link may offer, each with the audiences of the company's
-- live links that offer it.
CREATE OR REPLACE FUNCTION public.get_shared_tracking_document_choices(p_trip_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_share_manager();
BEGIN
  RETURN coalesce((
    SELECT jsonb_agg(jsonb_build_object('id', a.id::text, 'file_name', a.file_name, 'label', a.label,
                                        'file_size', a.file_size,
                                        'audiences', coalesce((SELECT jsonb_agg(DISTINCT coalesce(s.audience_name, s.recipient_name, ''))
                                                               FROM public.shared_tracking_session_documents d
                                                               JOIN public.shared_tracking_sessions s ON s.id = d.session_id
                                                               WHERE d.attachment_id = a.id AND s.company_id = company
                                                                 AND app.is_live_share(s)), '[]'::jsonb))
                     ORDER BY a.uploaded_at DESC, a.id)
    FROM public.trip_custom_attachments a
    WHERE a.trip_id = p_trip_id AND a.company_id = company), '[]'::jsonb);
END
$$;
REVOKE ALL ON FUNCTION public.get_shared_tracking_document_choices(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_shared_tracking_document_choices(uuid) TO authenticated;

-- What the public page of a live link shows, by its token (the server's page only; none for an
-- unknown, stopped or expired token). The page's last access is kept once a minute at most.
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
          SELECT jsonb_agg(jsonb_build_object('name', a.file_name, 'label', a.label) ORDER BY a.uploaded_at, a.id)
          FROM public.shared_tracking_session_documents d
          JOIN public.trip_custom_attachments a ON a.id = d.attachment_id AND a.trip_id = link.trip_id
          WHERE d.session_id = link.id), '[]'::jsonb));
      END IF;
    END IF;
  END IF;
  RETURN page;
END
$$;
REVOKE ALL ON FUNCTION app.shared_tracking_page(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.shared_tracking_page(text) TO service_role;

SELECT realtime.publish('public.shared_tracking_sessions');
