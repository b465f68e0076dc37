-- What the drivers' phone app leaves in the backend and what dispatchers do with it: a work order's
-- driver assignments with their route versions, the server's state of every stop, unlock requests,
-- scans uploaded for review, phone locations, reported problems, finance follow-ups of approved
-- scans and the phone numbers given to the driver.
--
-- The phone app writes through its own service paths; office clients only read (dispatchers, never
-- drivers) and act through the procedures below, each of which refuses drivers and other companies.

-- --- who may act ------------------------------------------------------------------------------

-- The caller's company when the caller is a member who is not a driver; 42501 otherwise.
CREATE OR REPLACE FUNCTION app.require_dispatcher() RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.caller_membership();
BEGIN
  IF me.id IS NULL OR me.role = 'driver' THEN
    RAISE EXCEPTION 'Only dispatchers of the company can do this' USING ERRCODE = '42501';
  END IF;
  RETURN me.company_id;
END
$$;
REVOKE ALL ON FUNCTION app.require_dispatcher() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_dispatcher() TO authenticated, service_role;

-- Row filter of the driver-app tables: the caller's company, and the caller no driver.
CREATE OR REPLACE FUNCTION app.is_dispatcher_of(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.company_members m
                 WHERE m.user_id = auth.uid() AND m.company_id = target AND m.role <> 'driver')
$$;
REVOKE ALL ON FUNCTION app.is_dispatcher_of(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_dispatcher_of(uuid) TO authenticated, service_role;

-- --- tables -----------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS public.driver_assignments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    status text NOT NULL DEFAULT 'assigned' CHECK (status IN ('assigned', 'active', 'completed', 'cancelled')),
    current_route_version_id uuid,
    acknowledged_route_version_id uuid,
    fetched_route_version_id uuid,
    fetched_at timestamptz,
    acknowledged_at timestamptz,
    last_synced_at timestamptz,
    assigned_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS driver_assignments_trip_idx ON public.driver_assignments (trip_id, assigned_at DESC);
CREATE INDEX IF NOT EXISTS driver_assignments_company_idx ON public.driver_assignments (company_id, status);

CREATE TABLE IF NOT EXISTS public.driver_route_versions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    assignment_id uuid NOT NULL REFERENCES public.driver_assignments (id) ON DELETE CASCADE,
    version_number integer NOT NULL CHECK (version_number > 0),
    stops jsonb NOT NULL DEFAULT '[]'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT driver_route_versions_number_unique UNIQUE (assignment_id, version_number)
);

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'driver_assignments_current_route_version_id_fkey') THEN
    ALTER TABLE public.driver_assignments
      ADD CONSTRAINT driver_assignments_current_route_version_id_fkey FOREIGN KEY (current_route_version_id)
          REFERENCES public.driver_route_versions (id) ON DELETE SET NULL;
  END IF;
END
$$;

CREATE TABLE IF NOT EXISTS public.driver_stop_confirmations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    assignment_id uuid NOT NULL REFERENCES public.driver_assignments (id) ON DELETE CASCADE,
    route_version_id uuid NOT NULL REFERENCES public.driver_route_versions (id) ON DELETE CASCADE,
    stop_id text NOT NULL,
    activity_index integer NOT NULL CHECK (activity_index >= 0),
    state text NOT NULL DEFAULT 'locked' CHECK (state IN ('locked', 'ready', 'completed')),
    arrival_source text,
    override_reason text,
    overridden_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    overridden_at timestamptz,
    -- Null reads as 2,000 m.
    arrival_radius_m integer CHECK (arrival_radius_m BETWEEN 50 AND 5000),
    confirmed_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT driver_stop_confirmations_stop_unique UNIQUE (assignment_id, route_version_id, stop_id)
);

CREATE TABLE IF NOT EXISTS public.driver_stop_unlock_requests (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    assignment_id uuid NOT NULL REFERENCES public.driver_assignments (id) ON DELETE CASCADE,
    route_version_id uuid NOT NULL REFERENCES public.driver_route_versions (id) ON DELETE CASCADE,
    stop_id text NOT NULL,
    status text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'approved', 'rejected', 'cancelled')),
    reason text,
    requested_at timestamptz NOT NULL DEFAULT now(),
    resolved_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    resolved_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS driver_stop_unlock_requests_assignment_idx
    ON public.driver_stop_unlock_requests (assignment_id, status);

-- Scans uploaded by the phone app: bucket driver_documents, or driver_recovery_documents for a scan
-- saved on an earlier route; the object lives under the company's folder.
CREATE TABLE IF NOT EXISTS public.driver_document_uploads (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    assignment_id uuid REFERENCES public.driver_assignments (id) ON DELETE SET NULL,
    worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    document_kind text NOT NULL,
    file_name text NOT NULL,
    bucket text NOT NULL CHECK (bucket IN ('driver_documents', 'driver_recovery_documents')),
    object_path text NOT NULL,
    stop_number integer,
    driver_note text,
    review_status text NOT NULL DEFAULT 'pending' CHECK (review_status IN ('pending', 'retake', 'approved', 'superseded')),
    review_note text,
    reviewed_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    reviewed_at timestamptz,
    is_recovery boolean NOT NULL DEFAULT false,
    is_problem_evidence boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT driver_document_uploads_evidence_is_recovery CHECK (NOT is_problem_evidence OR is_recovery),
    CONSTRAINT driver_document_uploads_recovery_bucket
        CHECK (is_recovery = (bucket = 'driver_recovery_documents'))
);
CREATE INDEX IF NOT EXISTS driver_document_uploads_trip_idx ON public.driver_document_uploads (trip_id, created_at);

-- The last position each driver's phone reported; one row per worker.
CREATE TABLE IF NOT EXISTS public.driver_locations (
    worker_id uuid PRIMARY KEY REFERENCES public.workers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    enabled boolean NOT NULL DEFAULT false,
    latitude double precision,
    longitude double precision,
    accuracy_meters double precision,
    captured_at timestamptz,
    received_at timestamptz,
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.driver_problems (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    assignment_id uuid REFERENCES public.driver_assignments (id) ON DELETE SET NULL,
    worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    reason_code text NOT NULL,
    note text,
    status text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'resolved')),
    resolution text,
    resolved_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    resolved_at timestamptz,
    reported_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS driver_problems_open_idx ON public.driver_problems (company_id, status);

-- Finance updates that follow an approved scan; processed outside this system, retried on request.
CREATE TABLE IF NOT EXISTS public.driver_finance_followups (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    upload_id uuid REFERENCES public.driver_document_uploads (id) ON DELETE SET NULL,
    worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    status text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'failed', 'done')),
    attempts integer NOT NULL DEFAULT 0,
    last_error text,
    retry_requested_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    retry_requested_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

-- Phone numbers handed to the driver of a work order: the dispatcher's and one per stop.
CREATE TABLE IF NOT EXISTS public.driver_trip_contacts (
    trip_id uuid PRIMARY KEY REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    dispatch_phone text,
    stop_phones jsonb NOT NULL DEFAULT '{}'::jsonb,
    updated_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);

DO $$
DECLARE
  name text;
BEGIN
  FOREACH name IN ARRAY ARRAY['driver_assignments', 'driver_route_versions', 'driver_stop_confirmations',
      'driver_stop_unlock_requests', 'driver_document_uploads', 'driver_locations', 'driver_problems',
      'driver_finance_followups', 'driver_trip_contacts'] LOOP
    PERFORM app.install_row_triggers(('public.' || name)::regclass, fill_company => false,
                                     touch => name <> 'driver_route_versions');
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', name);
    EXECUTE format('DROP POLICY IF EXISTS %I ON public.%I', name || '_dispatchers', name);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated USING (app.is_dispatcher_of(company_id))',
                   name || '_dispatchers', name);
    EXECUTE format('REVOKE ALL ON public.%I FROM anon, authenticated', name);
    EXECUTE format('GRANT SELECT ON public.%I TO authenticated', name);
    EXECUTE format('GRANT ALL ON public.%I TO service_role', name);
  END LOOP;
END
$$;

SELECT realtime.publish('public.driver_assignments');

-- --- attention list ---------------------------------------------------------------------------

-- Every outstanding driver action of the caller's company: routes not acknowledged, pending
-- unlock requests, scans awaiting approval or a new scan, open problems, phones that have not
-- synchronised for 15 minutes, and finance follow-ups not done. Oldest first.
CREATE OR REPLACE FUNCTION public.get_driver_attention()
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  result jsonb;
BEGIN
  WITH live AS (
    SELECT a.*, t.trip_number, w.name AS worker_name
      FROM public.driver_assignments a
      JOIN public.trips t ON t.id = a.trip_id
      LEFT JOIN public.workers w ON w.id = a.worker_id
     WHERE a.company_id = company AND a.status IN ('assigned', 'active')
  ), items AS (
    SELECT a.id, 'acknowledgement' AS kind,
           CASE WHEN a.fetched_route_version_id = a.current_route_version_id THEN 'fetched' ELSE 'pending' END AS state,
           a.trip_id, a.trip_number, a.worker_name, NULL::text AS note,
           coalesce(a.fetched_at, v.created_at, a.assigned_at) AS occurred_at
      FROM live a LEFT JOIN public.driver_route_versions v ON v.id = a.current_route_version_id
     WHERE a.current_route_version_id IS NOT NULL
       AND a.acknowledged_route_version_id IS DISTINCT FROM a.current_route_version_id
    UNION ALL
    SELECT r.id, 'unlock', r.status, a.trip_id, a.trip_number, a.worker_name, r.reason, r.requested_at
      FROM public.driver_stop_unlock_requests r JOIN live a ON a.id = r.assignment_id
     WHERE r.status = 'pending' AND r.route_version_id = a.current_route_version_id
    UNION ALL
    SELECT d.id, 'document', d.review_status, d.trip_id, t.trip_number, w.name, d.driver_note, d.created_at
      FROM public.driver_document_uploads d
      JOIN public.trips t ON t.id = d.trip_id
      LEFT JOIN public.workers w ON w.id = d.worker_id
     WHERE d.company_id = company AND d.review_status IN ('pending', 'retake')
    UNION ALL
    SELECT p.id, 'problem', p.reason_code, p.trip_id, t.trip_number, w.name, p.note, p.reported_at
      FROM public.driver_problems p
      JOIN public.trips t ON t.id = p.trip_id
      LEFT JOIN public.workers w ON w.id = p.worker_id
     WHERE p.company_id = company AND p.status = 'open'
    UNION ALL
    SELECT a.id, 'sync', NULL, a.trip_id, a.trip_number, a.worker_name, NULL, coalesce(a.last_synced_at, a.assigned_at)
      FROM live a
     WHERE coalesce(a.last_synced_at, a.assigned_at) < app.now() - interval '15 minutes'
    UNION ALL
    SELECT f.id, 'finance', f.status, f.trip_id, t.trip_number, w.name, NULL, coalesce(f.retry_requested_at, f.created_at)
      FROM public.driver_finance_followups f
      JOIN public.trips t ON t.id = f.trip_id
      LEFT JOIN public.workers w ON w.id = f.worker_id
     WHERE f.company_id = company AND f.status IN ('pending', 'failed')
  )
  SELECT coalesce(jsonb_agg(jsonb_build_object(
           'id', r.id, 'kind', r.kind, 'state', r.state, 'trip_id', r.trip_id, 'trip_number', r.trip_number,
           'worker_name', r.worker_name, 'note', r.note, 'occurred_at', r.occurred_at)
           ORDER BY r.occurred_at NULLS LAST, r.kind, r.id), '[]'::jsonb)
    INTO result FROM items r;
  RETURN result;
END
$$;

-- Closes an open problem with the dispatcher's resolution (at least 5 characters, at most 2000).
CREATE OR REPLACE FUNCTION public.resolve_driver_problem(p_id uuid, p_resolution text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  v_resolution text := btrim(coalesce(p_resolution, ''));
BEGIN
  IF length(v_resolution) < 5 OR length(v_resolution) > 2000 THEN
    RAISE EXCEPTION 'A resolution needs 5 to 2000 characters' USING ERRCODE = '22023';
  END IF;
  UPDATE public.driver_problems p
     SET status = 'resolved', resolution = v_resolution, resolved_by = auth.uid(), resolved_at = app.now()
   WHERE p.id = p_id AND p.company_id = company AND p.status = 'open';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Problem not found or already resolved' USING ERRCODE = 'P0002';
  END IF;
END
$$;

-- Puts a failed finance follow-up back in the queue of the process that handles it.
CREATE OR REPLACE FUNCTION public.retry_driver_finance_followup(p_id uuid)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
BEGIN
  UPDATE public.driver_finance_followups f
     SET status = 'pending', last_error = NULL, retry_requested_by = auth.uid(), retry_requested_at = app.now()
   WHERE f.id = p_id AND f.company_id = company AND f.status = 'failed';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Finance update not found or not failed' USING ERRCODE = 'P0002';
  END IF;
END
$$;

-- --- scans for review -------------------------------------------------------------------------

-- The scans of one work order of the caller's company, oldest first.
CREATE OR REPLACE FUNCTION public.get_work_order_driver_documents(p_trip_id uuid)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  result jsonb;
BEGIN
  SELECT coalesce(jsonb_agg(jsonb_build_object(
           'id', d.id, 'file_name', d.file_name, 'document_kind', d.document_kind,
           'review_status', d.review_status, 'bucket', d.bucket, 'object_path', d.object_path,
           'worker_name', coalesce(w.name, ''), 'stop_number', d.stop_number, 'review_note', d.review_note,
           'is_recovery', d.is_recovery, 'is_problem_evidence', d.is_problem_evidence)
           ORDER BY d.created_at, d.id), '[]'::jsonb)
    INTO result
    FROM public.driver_document_uploads d LEFT JOIN public.workers w ON w.id = d.worker_id
   WHERE d.trip_id = p_trip_id AND d.company_id = company AND d.review_status <> 'superseded';
  RETURN result;
END
$$;

-- Approves a pending scan, or asks the driver for a new one with a note of what to fix (required,
-- at most 1000 characters). Recovery scans go through their own procedure so that a client that
-- mistakes one kind for the other is refused rather than reviewing the wrong thing.
CREATE OR REPLACE FUNCTION app.review_driver_upload(p_upload_id uuid, p_approve boolean, p_note text, p_recovery boolean)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  note text := nullif(btrim(coalesce(p_note, '')), '');
  upload public.driver_document_uploads;
BEGIN
  IF p_approve IS NULL THEN
    RAISE EXCEPTION 'A decision is required' USING ERRCODE = '22023';
  END IF;
  IF NOT p_approve AND (note IS NULL OR length(note) > 1000) THEN
    RAISE EXCEPTION 'A new scan needs a note of 1 to 1000 characters' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO upload FROM public.driver_document_uploads d
   WHERE d.id = p_upload_id AND d.company_id = company AND d.is_recovery = p_recovery
   FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Scan not found' USING ERRCODE = 'P0002';
  END IF;
  IF upload.review_status <> 'pending' THEN
    RAISE EXCEPTION 'This scan was already reviewed' USING ERRCODE = '55000';
  END IF;
  UPDATE public.driver_document_uploads d
     SET review_status = CASE WHEN p_approve THEN 'approved' ELSE 'retake' END,
         review_note = CASE WHEN p_approve THEN NULL ELSE note END,
         reviewed_by = auth.uid(), reviewed_at = app.now()
   WHERE d.id = upload.id;
  -- Followers of the work order's assignments hear of the review.
  UPDATE public.driver_assignments a SET updated_at = app.now() WHERE a.id = upload.assignment_id;
END
$$;
REVOKE ALL ON FUNCTION app.review_driver_upload(uuid, boolean, text, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.review_driver_upload(uuid, boolean, text, boolean) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.review_driver_document(p_upload_id uuid, p_approve boolean, p_note text DEFAULT NULL)
RETURNS void
LANGUAGE sql
AS $$ SELECT app.review_driver_upload(p_upload_id, p_approve, p_note, false) $$;

CREATE OR REPLACE FUNCTION public.review_driver_scan_recovery(p_upload_id uuid, p_approve boolean, p_note text DEFAULT NULL)
RETURNS void
LANGUAGE sql
AS $$ SELECT app.review_driver_upload(p_upload_id, p_approve, p_note, true) $$;

-- Whether the caller may read a recovery scan: exactly true for a dispatcher of the company that
-- owns an upload at that path, false otherwise (never an error, never null).
CREATE OR REPLACE FUNCTION public.can_read_driver_recovery_document(p_path text)
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT coalesce(EXISTS (
    SELECT 1 FROM public.driver_document_uploads d
     WHERE d.bucket = 'driver_recovery_documents' AND d.object_path = p_path
       AND app.is_dispatcher_of(d.company_id)), false)
$$;

-- --- locations --------------------------------------------------------------------------------

-- The last reported position of each driver of the caller's company who has the driver app or
-- has ever shared a position, by name.
CREATE OR REPLACE FUNCTION public.get_driver_live_locations()
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  result jsonb;
BEGIN
  SELECT coalesce(jsonb_agg(jsonb_build_object(
           'worker_id', w.id, 'worker_name', w.name, 'enabled', coalesce(l.enabled, false),
           'latitude', l.latitude, 'longitude', l.longitude, 'accuracy_meters', l.accuracy_meters,
           'captured_at', l.captured_at, 'received_at', l.received_at)
           ORDER BY w.name, w.id), '[]'::jsonb)
    INTO result
    FROM public.workers w LEFT JOIN public.driver_locations l ON l.worker_id = w.id AND l.company_id = company
   WHERE w.company_id = company AND (w.user_id IS NOT NULL OR l.worker_id IS NOT NULL);
  RETURN result;
END
$$;

-- --- one assignment ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION public.get_driver_operation_status(p_assignment_id uuid)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  result jsonb;
BEGIN
  SELECT jsonb_build_object(
           'assignment_id', a.id, 'status', a.status, 'last_synced_at', a.last_synced_at,
           'current_route_version_id', a.current_route_version_id,
           'acknowledged_route_version_id', a.acknowledged_route_version_id,
           'fetched_route_version_id', a.fetched_route_version_id,
           'pending_unlock_requests', (SELECT count(*) FROM public.driver_stop_unlock_requests r
                                        WHERE r.assignment_id = a.id AND r.status = 'pending'
                                          AND r.route_version_id = a.current_route_version_id))
    INTO result
    FROM public.driver_assignments a
   WHERE a.id = p_assignment_id AND a.company_id = company;
  IF result IS NULL THEN
    RAISE EXCEPTION 'Driver assignment not found' USING ERRCODE = 'P0002';
  END IF;
  RETURN result;
END
$$;

-- Unlocks a locked stop without the driver's arrival in its area; the reason (at least 5
-- characters, at most 2000) and the dispatcher are kept, and the stop's pending unlock requests
-- are answered.
CREATE OR REPLACE FUNCTION public.override_driver_stop(p_assignment_id uuid, p_route_version_id uuid, p_stop_id text,
                                                       p_reason text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  v_reason text := btrim(coalesce(p_reason, ''));
  current_state text;
BEGIN
  IF length(v_reason) < 5 OR length(v_reason) > 2000 THEN
    RAISE EXCEPTION 'An unlock reason needs 5 to 2000 characters' USING ERRCODE = '22023';
  END IF;
  SELECT c.state INTO current_state FROM public.driver_stop_confirmations c
   WHERE c.assignment_id = p_assignment_id AND c.route_version_id = p_route_version_id AND c.stop_id = p_stop_id
     AND c.company_id = company
   FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Stop not found' USING ERRCODE = 'P0002';
  END IF;
  IF current_state <> 'locked' THEN
    RAISE EXCEPTION 'The stop is not locked' USING ERRCODE = '55000';
  END IF;
  UPDATE public.driver_stop_confirmations c
     SET state = 'ready', arrival_source = 'dispatcher_override', override_reason = v_reason,
         overridden_by = auth.uid(), overridden_at = app.now(), confirmed_at = app.now()
   WHERE c.assignment_id = p_assignment_id AND c.route_version_id = p_route_version_id AND c.stop_id = p_stop_id;
  UPDATE public.driver_stop_unlock_requests r
     SET status = 'approved', resolved_by = auth.uid(), resolved_at = app.now()
   WHERE r.assignment_id = p_assignment_id AND r.route_version_id = p_route_version_id AND r.stop_id = p_stop_id
     AND r.status = 'pending';
  UPDATE public.driver_assignments a SET updated_at = app.now() WHERE a.id = p_assignment_id;
END
$$;

CREATE OR REPLACE FUNCTION public.set_driver_stop_arrival_radius(p_assignment_id uuid, p_route_version_id uuid,
                                                                 p_stop_id text, p_radius_m integer)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
BEGIN
  IF p_radius_m IS NULL OR p_radius_m < 50 OR p_radius_m > 5000 THEN
    RAISE EXCEPTION 'The arrival area is 50 to 5000 metres' USING ERRCODE = '22023';
  END IF;
  UPDATE public.driver_stop_confirmations c
     SET arrival_radius_m = p_radius_m
   WHERE c.assignment_id = p_assignment_id AND c.route_version_id = p_route_version_id AND c.stop_id = p_stop_id
     AND c.company_id = company;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Stop not found' USING ERRCODE = 'P0002';
  END IF;
  UPDATE public.driver_assignments a SET updated_at = app.now() WHERE a.id = p_assignment_id;
END
$$;

-- --- contacts ---------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION app.require_company_trip(p_trip_id uuid, company uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public.trips t WHERE t.id = p_trip_id AND t.company_id = company) THEN
    RAISE EXCEPTION 'Work order not found' USING ERRCODE = 'P0002';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.require_company_trip(uuid, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_company_trip(uuid, uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.get_driver_contacts(p_trip_id uuid)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  result jsonb;
BEGIN
  PERFORM app.require_company_trip(p_trip_id, company);
  SELECT jsonb_build_object('dispatch_phone', c.dispatch_phone, 'stops', c.stop_phones) INTO result
    FROM public.driver_trip_contacts c WHERE c.trip_id = p_trip_id;
  RETURN coalesce(result, jsonb_build_object('dispatch_phone', NULL, 'stops', '{}'::jsonb));
END
$$;

-- Saves the dispatcher's phone (an empty text is kept as given) and, with a stop, that stop's
-- phone (an empty one removes it). Phones hold at most 40 characters.
CREATE OR REPLACE FUNCTION public.set_driver_contacts(p_trip_id uuid, p_dispatch_phone text, p_stop_id text DEFAULT NULL,
                                                      p_stop_phone text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  dispatch text := btrim(coalesce(p_dispatch_phone, ''));
  stop_phone text := btrim(coalesce(p_stop_phone, ''));
BEGIN
  PERFORM app.require_company_trip(p_trip_id, company);
  IF length(dispatch) > 40 OR length(stop_phone) > 40 THEN
    RAISE EXCEPTION 'A phone number holds at most 40 characters' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.driver_trip_contacts AS c (trip_id, company_id, dispatch_phone, stop_phones, updated_by)
  VALUES (p_trip_id, company, dispatch, '{}'::jsonb, auth.uid())
  ON CONFLICT (trip_id) DO UPDATE SET dispatch_phone = excluded.dispatch_phone, updated_by = excluded.updated_by;
  IF p_stop_id IS NOT NULL THEN
    UPDATE public.driver_trip_contacts c
       SET stop_phones = CASE WHEN stop_phone = '' THEN c.stop_phones - p_stop_id
                              ELSE c.stop_phones || jsonb_build_object(p_stop_id, stop_phone) END
     WHERE c.trip_id = p_trip_id;
  END IF;
END
$$;

DO $$
DECLARE
  signature text;
BEGIN
  FOREACH signature IN ARRAY ARRAY['public.get_driver_attention()', 'public.resolve_driver_problem(uuid, text)',
      'public.retry_driver_finance_followup(uuid)', 'public.get_work_order_driver_documents(uuid)',
      'public.review_driver_document(uuid, boolean, text)', 'public.review_driver_scan_recovery(uuid, boolean, text)',
      'public.can_read_driver_recovery_document(text)', 'public.get_driver_live_locations()',
      'public.get_driver_operation_status(uuid)', 'public.override_driver_stop(uuid, uuid, text, text)',
      'public.set_driver_stop_arrival_radius(uuid, uuid, text, integer)', 'public.get_driver_contacts(uuid)',
      'public.set_driver_contacts(uuid, text, text, text)'] LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, anon', signature);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO authenticated, service_role', signature);
  END LOOP;
END
$$;
