-- Geofences: named circles and polygons of a company, switched on and off, limited to some trucks
-- and workers, with the alert options (camelCase keys, as the application writes them) that say
-- who is told of an entry or an exit. Arrival geofences around a work order's stops are ordinary
-- geofences linked to their stop in trip_geofence_links; the server's geofence monitor stamps a
-- link's triggered_at when the truck enters, which no client may write.
--
-- Members of the company read both tables; owners, admins and members write them, drivers do not.
-- Every truck, worker and work order named must be the company's own; an alert sender may only be
-- set to the caller (another member's Gmail must not send in their name), an unchanged sender
-- passes so that anyone may save a colleague's geofence.

-- Whether a geofence's shape may be stored: a circle is one point with a positive radius, a
-- polygon 3 to 500 points; every point an object with a latitude of -90..90 and a longitude of
-- -180..180.
CREATE OR REPLACE FUNCTION app.is_valid_geofence_shape(p_type text, p_coordinates jsonb, p_radius double precision)
RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT jsonb_typeof(p_coordinates) = 'array'
     AND CASE p_type
           WHEN 'circle' THEN jsonb_array_length(p_coordinates) = 1 AND p_radius IS NOT NULL AND p_radius > 0
                              AND p_radius <= 1000000
           WHEN 'polygon' THEN jsonb_array_length(p_coordinates) BETWEEN 3 AND 500
           ELSE false
         END
     AND NOT EXISTS (
       SELECT 1 FROM jsonb_array_elements(p_coordinates) AS point(value)
       WHERE jsonb_typeof(point.value) <> 'object'
          OR jsonb_typeof(point.value -> 'lat') IS DISTINCT FROM 'number'
          OR jsonb_typeof(point.value -> 'lng') IS DISTINCT FROM 'number'
          OR (point.value ->> 'lat')::double precision NOT BETWEEN -90 AND 90
          OR (point.value ->> 'lng')::double precision NOT BETWEEN -180 AND 180)
$$;
REVOKE ALL ON FUNCTION app.is_valid_geofence_shape(text, jsonb, double precision) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_valid_geofence_shape(text, jsonb, double precision) TO authenticated, service_role;

-- One e-mail address as a header may carry it: no blanks, separators or control characters.
CREATE OR REPLACE FUNCTION app.is_single_email_address(p_text text) RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT p_text IS NOT NULL AND length(p_text) <= 320
     AND p_text ~ '^[^[:space:][:cntrl:]@,;<>]+@[^[:space:][:cntrl:]@,;<>]+\.[^[:space:][:cntrl:]@,;<>]+$'
$$;
REVOKE ALL ON FUNCTION app.is_single_email_address(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_single_email_address(text) TO authenticated, service_role;

-- The alert options: an object (or none) whose recipients are at most 50 single addresses and
-- whose flags are booleans when present.
CREATE OR REPLACE FUNCTION app.is_valid_geofence_alert_settings(p_settings jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  SELECT p_settings IS NULL OR (
    jsonb_typeof(p_settings) = 'object'
    AND NOT EXISTS (
      SELECT 1 FROM unnest(ARRAY['alertOnEnter', 'alertOnExit', 'pushNotification', 'emailNotification']) AS flag(key)
      WHERE p_settings ? flag.key AND jsonb_typeof(p_settings -> flag.key) NOT IN ('boolean', 'null'))
    AND coalesce(jsonb_typeof(p_settings -> 'emailSenderUserId'), 'null') IN ('string', 'null')
    AND coalesce(jsonb_typeof(p_settings -> 'webhookUrl'), 'null') IN ('string', 'null')
    AND length(coalesce(p_settings ->> 'webhookUrl', '')) <= 2000
    AND CASE coalesce(jsonb_typeof(p_settings -> 'notifyEmails'), 'null')
          WHEN 'null' THEN true
          WHEN 'array' THEN jsonb_array_length(p_settings -> 'notifyEmails') <= 50
                            AND NOT EXISTS (
                              SELECT 1 FROM jsonb_array_elements(p_settings -> 'notifyEmails') AS r(value)
                              WHERE jsonb_typeof(r.value) <> 'string' OR NOT app.is_single_email_address(r.value #>> '{}'))
          ELSE false
        END)
$$;
REVOKE ALL ON FUNCTION app.is_valid_geofence_alert_settings(jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_valid_geofence_alert_settings(jsonb) TO authenticated, service_role;

CREATE TABLE IF NOT EXISTS public.geofences (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL CHECK (length(btrim(name)) BETWEEN 1 AND 200),
    type text NOT NULL CHECK (type IN ('circle', 'polygon')),
    coordinates jsonb NOT NULL,
    radius double precision,
    description text CHECK (length(description) <= 2000),
    is_active boolean NOT NULL DEFAULT true,
    assigned_truck_ids uuid[] NOT NULL DEFAULT '{}',
    assigned_driver_ids uuid[] NOT NULL DEFAULT '{}',
    alert_settings jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT geofences_shape CHECK (app.is_valid_geofence_shape(type, coordinates, radius)),
    CONSTRAINT geofences_alert_settings CHECK (app.is_valid_geofence_alert_settings(alert_settings)),
    CONSTRAINT geofences_assignment_size CHECK (cardinality(assigned_truck_ids) <= 1000
                                                AND cardinality(assigned_driver_ids) <= 1000)
);
CREATE INDEX IF NOT EXISTS geofences_company_idx ON public.geofences (company_id, created_at DESC);
CREATE INDEX IF NOT EXISTS geofences_active_idx ON public.geofences (company_id) WHERE is_active;

-- The assigned trucks and workers are the company's; the alert sender is the caller when it is set
-- or changed. Service calls (the monitor, seeds) keep what they wrote.
CREATE OR REPLACE FUNCTION app.check_geofence_row() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  caller uuid := auth.uid();
  sender text := NEW.alert_settings ->> 'emailSenderUserId';
BEGIN
  NEW.assigned_truck_ids := coalesce(NEW.assigned_truck_ids, '{}');
  NEW.assigned_driver_ids := coalesce(NEW.assigned_driver_ids, '{}');
  IF caller IS NULL THEN
    RETURN NEW;
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(NEW.assigned_truck_ids) AS t(id) WHERE NOT app.is_company_truck(t.id)) THEN
    RAISE EXCEPTION 'Assigned trucks must belong to the company' USING ERRCODE = '23503';
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(NEW.assigned_driver_ids) AS w(id) WHERE NOT app.is_company_worker(w.id)) THEN
    RAISE EXCEPTION 'Assigned drivers must belong to the company' USING ERRCODE = '23503';
  END IF;
  IF sender IS NOT NULL AND sender <> '' AND sender <> caller::text
     AND (TG_OP = 'INSERT' OR sender IS DISTINCT FROM (OLD.alert_settings ->> 'emailSenderUserId')) THEN
    RAISE EXCEPTION 'The e-mail sender of a geofence must be the signed-in user' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.check_geofence_row() FROM PUBLIC;

DROP TRIGGER IF EXISTS geofences_check ON public.geofences;
CREATE TRIGGER geofences_check BEFORE INSERT OR UPDATE ON public.geofences
    FOR EACH ROW EXECUTE FUNCTION app.check_geofence_row();
SELECT app.install_row_triggers('public.geofences');

ALTER TABLE public.geofences ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS geofences_read ON public.geofences;
CREATE POLICY geofences_read ON public.geofences FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
DROP POLICY IF EXISTS geofences_insert ON public.geofences;
CREATE POLICY geofences_insert ON public.geofences FOR INSERT TO authenticated
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_office_member());
DROP POLICY IF EXISTS geofences_update ON public.geofences;
CREATE POLICY geofences_update ON public.geofences FOR UPDATE TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_office_member())
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_office_member());
DROP POLICY IF EXISTS geofences_delete ON public.geofences;
CREATE POLICY geofences_delete ON public.geofences FOR DELETE TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_office_member());

REVOKE ALL ON public.geofences FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.geofences TO authenticated;
GRANT ALL ON public.geofences TO service_role;

CREATE OR REPLACE FUNCTION app.is_company_geofence(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.geofences g WHERE g.id = target AND g.company_id = app.current_company_id())
$$;
CREATE OR REPLACE FUNCTION app.is_company_trip(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.trips t WHERE t.id = target AND t.company_id = app.current_company_id())
$$;
REVOKE ALL ON FUNCTION app.is_company_geofence(uuid), app.is_company_trip(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_geofence(uuid), app.is_company_trip(uuid) TO authenticated, service_role;

CREATE TABLE IF NOT EXISTS public.trip_geofence_links (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    geofence_id uuid NOT NULL REFERENCES public.geofences (id) ON DELETE CASCADE,
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    activity_type text NOT NULL CHECK (activity_type IN ('loading', 'unloading', 'midpoint')),
    activity_index integer NOT NULL CHECK (activity_index >= 0 AND activity_index < 1000),
    is_active boolean NOT NULL DEFAULT true,
    triggered_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS trip_geofence_links_trip_idx ON public.trip_geofence_links (trip_id, activity_index);
CREATE INDEX IF NOT EXISTS trip_geofence_links_active_idx
    ON public.trip_geofence_links (geofence_id, truck_id) WHERE is_active AND triggered_at IS NULL;

SELECT app.install_row_triggers('public.trip_geofence_links');

ALTER TABLE public.trip_geofence_links ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS trip_geofence_links_read ON public.trip_geofence_links;
CREATE POLICY trip_geofence_links_read ON public.trip_geofence_links FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
DROP POLICY IF EXISTS trip_geofence_links_insert ON public.trip_geofence_links;
CREATE POLICY trip_geofence_links_insert ON public.trip_geofence_links FOR INSERT TO authenticated
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_office_member()
                AND app.is_company_trip(trip_id) AND app.is_company_geofence(geofence_id)
                AND (truck_id IS NULL OR app.is_company_truck(truck_id)));
DROP POLICY IF EXISTS trip_geofence_links_update ON public.trip_geofence_links;
CREATE POLICY trip_geofence_links_update ON public.trip_geofence_links FOR UPDATE TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_office_member())
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_office_member());

-- The entry stamp is the monitor's: clients insert and switch links off, nothing else.
REVOKE ALL ON public.trip_geofence_links FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.trip_geofence_links TO authenticated;
GRANT INSERT (company_id, trip_id, geofence_id, truck_id, activity_type, activity_index, is_active)
    ON public.trip_geofence_links TO authenticated;
GRANT UPDATE (is_active, updated_at) ON public.trip_geofence_links TO authenticated;
GRANT ALL ON public.trip_geofence_links TO service_role;
