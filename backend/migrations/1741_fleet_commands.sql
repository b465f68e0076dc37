-- The commands that change a vehicle's operational condition. Members of the office (owner, admin,
-- member) call them; drivers may not, and only owners and admins approve a repair budget. Every id
-- is checked against the caller's company. A request id makes a report, an inspection or a plan
-- happen once: a repeat answers the row the first call wrote. A transition to the state a job or
-- defect is already in answers success, so that a retry after an uncertain failure is harmless.
--
-- Availability: leaving "available" opens a downtime period, returning closes it; returning is
-- refused while a critical defect is open or a repair is in progress. A critical defect, or an
-- inspection with a failed item, takes the vehicle out of service. Completing a repair books one
-- maintenance record (or links the booked expense of the given invoice) and raises the vehicle's
-- last odometer.

CREATE UNIQUE INDEX IF NOT EXISTS fleet_defects_request_key ON public.fleet_defects (company_id, request_id);
CREATE UNIQUE INDEX IF NOT EXISTS fleet_inspections_request_key ON public.fleet_inspections (company_id, request_id);
CREATE UNIQUE INDEX IF NOT EXISTS fleet_repair_jobs_request_key ON public.fleet_repair_jobs (company_id, request_id);

SELECT app.enable_audit_trail('public.fleet_vehicle_states', entity_type => 'fleet_vehicle_state', feature => 'fleet');
SELECT app.enable_audit_trail('public.fleet_defects', entity_type => 'fleet_defect', feature => 'fleet');
SELECT app.enable_audit_trail('public.fleet_inspections', entity_type => 'fleet_inspection', feature => 'fleet');
SELECT app.enable_audit_trail('public.fleet_repair_jobs', entity_type => 'fleet_repair_job', feature => 'fleet');
SELECT app.enable_audit_trail('public.fleet_downtime', entity_type => 'fleet_downtime', feature => 'fleet');

-- The caller's company when the caller is one of its office members; 42501 otherwise.
CREATE OR REPLACE FUNCTION app.fleet_command_company(owners_only boolean DEFAULT false) RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  role text := app.current_member_role();
BEGIN
  IF company IS NULL OR role IS NULL OR role NOT IN ('owner', 'admin', 'member')
     OR (owners_only AND role NOT IN ('owner', 'admin')) THEN
    RAISE EXCEPTION 'Not allowed to change the fleet' USING ERRCODE = '42501';
  END IF;
  RETURN company;
END
$$;
REVOKE ALL ON FUNCTION app.fleet_command_company(boolean) FROM PUBLIC;

-- The vehicle of the company, locked for the command; 42501 for any other id.
CREATE OR REPLACE FUNCTION app.fleet_command_truck(p_company uuid, p_truck_id uuid) RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public.trucks t WHERE t.id = p_truck_id AND t.company_id = p_company) THEN
    RAISE EXCEPTION 'Vehicle not found' USING ERRCODE = '42501';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('fleet_vehicle:' || p_truck_id::text, 0));
  RETURN p_truck_id;
END
$$;
REVOKE ALL ON FUNCTION app.fleet_command_truck(uuid, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.fleet_check_text(p_text text, p_what text, p_required boolean, p_max integer DEFAULT 2000)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  IF p_required AND btrim(coalesce(p_text, '')) = '' THEN
    RAISE EXCEPTION '% is required', p_what USING ERRCODE = '22023';
  END IF;
  IF length(p_text) > p_max THEN
    RAISE EXCEPTION '% is too long', p_what USING ERRCODE = '22001';
  END IF;
  RETURN btrim(coalesce(p_text, ''));
END
$$;
REVOKE ALL ON FUNCTION app.fleet_check_text(text, text, boolean, integer) FROM PUBLIC;

-- The documents all belong to the vehicle; at most 20.
CREATE OR REPLACE FUNCTION app.fleet_check_documents(p_company uuid, p_truck_id uuid, p_document_ids uuid[]) RETURNS uuid[]
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  ids uuid[] := coalesce(p_document_ids, '{}');
BEGIN
  IF cardinality(ids) > 20 THEN
    RAISE EXCEPTION 'At most 20 documents' USING ERRCODE = '22023';
  END IF;
  IF (SELECT count(*) FROM public.truck_documents d
      WHERE d.id = ANY (ids) AND d.truck_id = p_truck_id AND d.company_id = p_company)
     <> (SELECT count(DISTINCT x) FROM unnest(ids) x) THEN
    RAISE EXCEPTION 'Document not found' USING ERRCODE = '42501';
  END IF;
  RETURN ids;
END
$$;
REVOKE ALL ON FUNCTION app.fleet_check_documents(uuid, uuid, uuid[]) FROM PUBLIC;

-- Moves the vehicle to `p_state`, opening or closing its downtime. A return to "available" is
-- refused while a critical defect is open or a repair is in progress.
CREATE OR REPLACE FUNCTION app.fleet_move_vehicle(p_company uuid, p_truck_id uuid, p_state text, p_reason text,
    p_expected_return_at timestamptz)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  previous text;
BEGIN
  SELECT s.state INTO previous FROM public.fleet_vehicle_states s WHERE s.truck_id = p_truck_id;
  previous := coalesce(previous, 'available');
  IF p_state = 'available' AND (
       EXISTS (SELECT 1 FROM public.fleet_defects d
               WHERE d.truck_id = p_truck_id AND d.status = 'open' AND d.severity = 'critical')
       OR EXISTS (SELECT 1 FROM public.fleet_repair_jobs j WHERE j.truck_id = p_truck_id AND j.status = 'in_progress')) THEN
    RAISE EXCEPTION 'Return requires all critical defects to be resolved and repairs in progress to be completed or cancelled.'
      USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO public.fleet_vehicle_states AS s (company_id, truck_id, state, reason, expected_return_at, updated_at)
  VALUES (p_company, p_truck_id, p_state, nullif(p_reason, ''),
      CASE WHEN p_state = 'available' THEN NULL ELSE p_expected_return_at END, app.now())
  ON CONFLICT (truck_id) DO UPDATE
    SET state = EXCLUDED.state, reason = EXCLUDED.reason, expected_return_at = EXCLUDED.expected_return_at,
        updated_at = EXCLUDED.updated_at;
  IF previous = 'available' AND p_state <> 'available' THEN
    INSERT INTO public.fleet_downtime (company_id, truck_id, started_at, reason)
    VALUES (p_company, p_truck_id, app.now(), nullif(p_reason, ''));
  ELSIF previous <> 'available' AND p_state = 'available' THEN
    UPDATE public.fleet_downtime SET ended_at = app.now() WHERE truck_id = p_truck_id AND ended_at IS NULL;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.fleet_move_vehicle(uuid, uuid, text, text, timestamptz) FROM PUBLIC;

-- A repair job of the company, locked with its vehicle; 42501 for any other id.
CREATE OR REPLACE FUNCTION app.fleet_command_job(p_company uuid, p_job_id uuid) RETURNS public.fleet_repair_jobs
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  job public.fleet_repair_jobs;
BEGIN
  SELECT j.* INTO job FROM public.fleet_repair_jobs j WHERE j.id = p_job_id AND j.company_id = p_company;
  IF job.id IS NULL THEN
    RAISE EXCEPTION 'Repair job not found' USING ERRCODE = '42501';
  END IF;
  PERFORM app.fleet_command_truck(p_company, job.truck_id);
  SELECT j.* INTO job FROM public.fleet_repair_jobs j WHERE j.id = p_job_id FOR UPDATE;
  RETURN job;
END
$$;
REVOKE ALL ON FUNCTION app.fleet_command_job(uuid, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.fleet_set_availability(p_truck_id uuid, p_state text, p_reason text,
    p_expected_return_at timestamptz)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  reason text := app.fleet_check_text(p_reason, 'A reason', true);
BEGIN
  IF p_state IS NULL OR p_state NOT IN ('available', 'in_workshop', 'out_of_service') THEN
    RAISE EXCEPTION 'Unknown availability' USING ERRCODE = '22023';
  END IF;
  PERFORM app.fleet_command_truck(company, p_truck_id);
  PERFORM app.fleet_move_vehicle(company, p_truck_id, p_state, reason, p_expected_return_at);
  RETURN jsonb_build_object('truck_id', p_truck_id, 'state', p_state);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_report_defect(p_truck_id uuid, p_request_id uuid, p_summary text, p_severity text,
    p_document_ids uuid[])
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  summary text := app.fleet_check_text(p_summary, 'A description', true);
  documents uuid[];
  defect uuid;
BEGIN
  IF p_request_id IS NULL THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  IF p_severity IS NULL OR p_severity NOT IN ('minor', 'major', 'critical') THEN
    RAISE EXCEPTION 'Unknown severity' USING ERRCODE = '22023';
  END IF;
  PERFORM app.fleet_command_truck(company, p_truck_id);
  SELECT d.id INTO defect FROM public.fleet_defects d WHERE d.company_id = company AND d.request_id = p_request_id;
  IF defect IS NOT NULL THEN
    RETURN jsonb_build_object('id', defect);
  END IF;
  documents := app.fleet_check_documents(company, p_truck_id, p_document_ids);
  INSERT INTO public.fleet_defects (company_id, truck_id, request_id, summary, severity, document_ids, created_at, updated_at)
  VALUES (company, p_truck_id, p_request_id, summary, p_severity, documents, app.now(), app.now())
  RETURNING id INTO defect;
  IF p_severity = 'critical' THEN
    PERFORM app.fleet_move_vehicle(company, p_truck_id, 'out_of_service', summary, NULL);
  END IF;
  RETURN jsonb_build_object('id', defect);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_record_inspection(p_truck_id uuid, p_request_id uuid, p_checklist jsonb,
    p_note text, p_document_ids uuid[])
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  note text := app.fleet_check_text(p_note, 'A note', false);
  documents uuid[];
  failed text[];
  item text;
  inspection uuid;
BEGIN
  IF p_request_id IS NULL THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  IF p_checklist IS NULL OR jsonb_typeof(p_checklist) <> 'object' THEN
    RAISE EXCEPTION 'The checklist is an object of the four items' USING ERRCODE = '22023';
  END IF;
  FOREACH item IN ARRAY ARRAY['brakes', 'tyres', 'lights', 'body'] LOOP
    IF jsonb_typeof(p_checklist -> item) IS DISTINCT FROM 'boolean' THEN
      RAISE EXCEPTION 'The checklist is an object of the four items' USING ERRCODE = '22023';
    END IF;
    IF NOT (p_checklist ->> item)::boolean THEN
      failed := array_append(failed, item);
    END IF;
  END LOOP;
  IF cardinality(failed) > 0 AND note = '' THEN
    RAISE EXCEPTION 'A note is required for a failed inspection' USING ERRCODE = '22023';
  END IF;
  PERFORM app.fleet_command_truck(company, p_truck_id);
  SELECT i.id INTO inspection FROM public.fleet_inspections i WHERE i.company_id = company AND i.request_id = p_request_id;
  IF inspection IS NOT NULL THEN
    RETURN jsonb_build_object('id', inspection);
  END IF;
  documents := app.fleet_check_documents(company, p_truck_id, p_document_ids);
  INSERT INTO public.fleet_inspections (company_id, truck_id, request_id, passed, checklist, note, document_ids, performed_at)
  VALUES (company, p_truck_id, p_request_id, coalesce(cardinality(failed), 0) = 0,
      jsonb_build_object('brakes', p_checklist -> 'brakes', 'tyres', p_checklist -> 'tyres',
          'lights', p_checklist -> 'lights', 'body', p_checklist -> 'body'),
      nullif(note, ''), documents, app.now())
  RETURNING id INTO inspection;
  IF cardinality(failed) > 0 THEN
    INSERT INTO public.fleet_defects (company_id, truck_id, summary, severity, document_ids, created_at, updated_at)
    VALUES (company, p_truck_id, 'Failed inspection: ' || array_to_string(failed, ', ') || ' · ' || note, 'critical',
        documents, app.now(), app.now());
    PERFORM app.fleet_move_vehicle(company, p_truck_id, 'out_of_service', note, NULL);
  END IF;
  RETURN jsonb_build_object('id', inspection);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_plan_repair_job(p_truck_id uuid, p_request_id uuid, p_description text,
    p_defect_id uuid, p_schedule_id uuid, p_assigned_to uuid, p_service_provider text, p_estimated_cost numeric,
    p_expected_return_at timestamptz, p_appointment_at timestamptz, p_requires_approval boolean)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  description text := app.fleet_check_text(p_description, 'A description', true);
  provider text;
  job uuid;
BEGIN
  IF p_request_id IS NULL THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  PERFORM app.fleet_check_text(p_service_provider, 'A service provider', false, 200);
  provider := nullif(p_service_provider, '');
  IF p_estimated_cost IS NOT NULL AND (p_estimated_cost < 0 OR p_estimated_cost > 10000000) THEN
    RAISE EXCEPTION 'The estimate is out of range' USING ERRCODE = '22023';
  END IF;
  IF coalesce(p_requires_approval, false) AND p_estimated_cost IS NULL THEN
    RAISE EXCEPTION 'A budget approval needs an estimate' USING ERRCODE = '22023';
  END IF;
  PERFORM app.fleet_command_truck(company, p_truck_id);
  SELECT j.id INTO job FROM public.fleet_repair_jobs j WHERE j.company_id = company AND j.request_id = p_request_id;
  IF job IS NOT NULL THEN
    RETURN jsonb_build_object('id', job);
  END IF;
  IF p_defect_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM public.fleet_defects d
      WHERE d.id = p_defect_id AND d.truck_id = p_truck_id AND d.company_id = company) THEN
    RAISE EXCEPTION 'Defect not found' USING ERRCODE = '42501';
  END IF;
  IF p_schedule_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM public.maintenance_schedules s
      WHERE s.id = p_schedule_id AND s.truck_id = p_truck_id AND s.company_id = company) THEN
    RAISE EXCEPTION 'Maintenance schedule not found' USING ERRCODE = '42501';
  END IF;
  IF p_assigned_to IS NOT NULL AND NOT EXISTS (SELECT 1 FROM public.workers w
      WHERE w.id = p_assigned_to AND w.company_id = company) THEN
    RAISE EXCEPTION 'Worker not found' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.fleet_repair_jobs (company_id, truck_id, request_id, description, defect_id, schedule_id, assigned_to,
      service_provider, estimated_cost, expected_return_at, appointment_at, requires_approval, created_at, updated_at)
  VALUES (company, p_truck_id, p_request_id, description, p_defect_id, p_schedule_id, p_assigned_to, provider,
      p_estimated_cost, p_expected_return_at, p_appointment_at, coalesce(p_requires_approval, false), app.now(), app.now())
  RETURNING id INTO job;
  RETURN jsonb_build_object('id', job);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_approve_repair_budget(p_job_id uuid, p_reason text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company(owners_only => true);
  reason text := app.fleet_check_text(p_reason, 'A reason', true);
  job public.fleet_repair_jobs := app.fleet_command_job(company, p_job_id);
BEGIN
  IF job.approved_at IS NOT NULL THEN
    RETURN jsonb_build_object('id', job.id, 'status', job.status);
  END IF;
  IF job.status <> 'planned' OR NOT job.requires_approval THEN
    RAISE EXCEPTION 'Only a planned repair that needs approval is approved' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.fleet_repair_jobs
  SET approved_at = app.now(), approved_budget = job.estimated_cost, updated_at = app.now()
  WHERE id = job.id;
  RETURN jsonb_build_object('id', job.id, 'status', job.status, 'reason', reason);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_start_repair_job(p_job_id uuid)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  job public.fleet_repair_jobs := app.fleet_command_job(company, p_job_id);
BEGIN
  IF job.status = 'in_progress' THEN
    RETURN jsonb_build_object('id', job.id, 'status', job.status);
  END IF;
  IF job.status <> 'planned' THEN
    RAISE EXCEPTION 'Only a planned repair starts' USING ERRCODE = 'P0001';
  END IF;
  IF job.requires_approval AND job.approved_at IS NULL THEN
    RAISE EXCEPTION 'The repair budget needs approval first' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.fleet_repair_jobs SET status = 'in_progress', updated_at = app.now() WHERE id = job.id;
  IF coalesce((SELECT s.state FROM public.fleet_vehicle_states s WHERE s.truck_id = job.truck_id), 'available') = 'available' THEN
    PERFORM app.fleet_move_vehicle(company, job.truck_id, 'in_workshop', job.description, job.expected_return_at);
  END IF;
  RETURN jsonb_build_object('id', job.id, 'status', 'in_progress');
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_complete_repair_job(p_job_id uuid, p_cost numeric, p_odometer double precision,
    p_reason text, p_source_invoice_id uuid, p_return_to_service boolean)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  reason text := app.fleet_check_text(p_reason, 'A reason', true);
  job public.fleet_repair_jobs := app.fleet_command_job(company, p_job_id);
  schedule public.maintenance_schedules;
  record_id uuid;
  reading double precision := p_odometer;
  service_at timestamptz := app.now();
BEGIN
  IF job.status = 'completed' THEN
    RETURN jsonb_build_object('id', job.id, 'status', job.status, 'maintenance_record_id', job.maintenance_record_id);
  END IF;
  IF job.status <> 'in_progress' THEN
    RAISE EXCEPTION 'Only a repair in progress is completed' USING ERRCODE = 'P0001';
  END IF;
  IF p_cost IS NULL OR p_cost < 0 OR p_cost > 10000000 OR p_odometer IS NULL OR p_odometer < 0 OR p_odometer > 10000000 THEN
    RAISE EXCEPTION 'The cost and the odometer are out of range' USING ERRCODE = '22023';
  END IF;
  IF job.schedule_id IS NOT NULL THEN
    SELECT s.* INTO schedule FROM public.maintenance_schedules s WHERE s.id = job.schedule_id;
  END IF;
  IF p_source_invoice_id IS NOT NULL THEN
    -- The booked expense keeps its own cost and reading; it is only tied to the job.
    SELECT m.id, m.odometer_at_service INTO record_id, reading FROM public.maintenance_records m
    WHERE m.truck_id = job.truck_id AND m.company_id = company AND m.source_invoice_id = p_source_invoice_id
      AND NOT EXISTS (SELECT 1 FROM public.fleet_repair_jobs r WHERE r.maintenance_record_id = m.id)
    ORDER BY m.service_date DESC, m.id
    LIMIT 1;
    IF record_id IS NULL THEN
      RAISE EXCEPTION 'Booked expense not found' USING ERRCODE = '42501';
    END IF;
  ELSE
    INSERT INTO public.maintenance_records (truck_id, company_id, schedule_id, maintenance_type, custom_type_name,
        service_date, odometer_at_service, cost, currency, service_provider, notes, next_service_due_km,
        next_service_due_date, created_at, updated_at)
    VALUES (job.truck_id, company, schedule.id, coalesce(schedule.maintenance_type, 'service'), schedule.custom_type_name,
        service_at, p_odometer, p_cost, 'EUR', job.service_provider, reason,
        CASE WHEN schedule.interval_km > 0 THEN p_odometer + schedule.interval_km END,
        CASE WHEN schedule.interval_days IS NOT NULL THEN service_at + make_interval(days => schedule.interval_days) END,
        app.now(), app.now())
    RETURNING id INTO record_id;
  END IF;
  UPDATE public.fleet_repair_jobs
  SET status = 'completed', actual_cost = p_cost, source_invoice_id = p_source_invoice_id,
      maintenance_record_id = record_id, completed_at = app.now(), updated_at = app.now()
  WHERE id = job.id;
  UPDATE public.trucks SET last_odometer = reading
  WHERE id = job.truck_id AND (last_odometer IS NULL OR last_odometer < reading);
  IF coalesce(p_return_to_service, false) THEN
    PERFORM app.fleet_move_vehicle(company, job.truck_id, 'available', reason, NULL);
  END IF;
  RETURN jsonb_build_object('id', job.id, 'status', 'completed', 'maintenance_record_id', record_id);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_cancel_repair_job(p_job_id uuid, p_reason text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  reason text := app.fleet_check_text(p_reason, 'A reason', true);
  job public.fleet_repair_jobs := app.fleet_command_job(company, p_job_id);
BEGIN
  IF job.status = 'cancelled' THEN
    RETURN jsonb_build_object('id', job.id, 'status', job.status);
  END IF;
  IF job.status NOT IN ('planned', 'in_progress') THEN
    RAISE EXCEPTION 'A completed repair is not cancelled' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.fleet_repair_jobs SET status = 'cancelled', updated_at = app.now() WHERE id = job.id;
  RETURN jsonb_build_object('id', job.id, 'status', 'cancelled', 'reason', reason);
END
$$;

CREATE OR REPLACE FUNCTION public.fleet_resolve_defect(p_defect_id uuid, p_reason text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.fleet_command_company();
  reason text := app.fleet_check_text(p_reason, 'A reason', true);
  defect public.fleet_defects;
BEGIN
  SELECT d.* INTO defect FROM public.fleet_defects d WHERE d.id = p_defect_id AND d.company_id = company;
  IF defect.id IS NULL THEN
    RAISE EXCEPTION 'Defect not found' USING ERRCODE = '42501';
  END IF;
  PERFORM app.fleet_command_truck(company, defect.truck_id);
  IF defect.status = 'resolved' THEN
    RETURN jsonb_build_object('id', defect.id, 'status', defect.status);
  END IF;
  UPDATE public.fleet_defects SET status = 'resolved', resolved_at = app.now(), updated_at = app.now() WHERE id = defect.id;
  RETURN jsonb_build_object('id', defect.id, 'status', 'resolved', 'reason', reason);
END
$$;

-- The booked expenses a completed repair may take over: the vehicle's records that came from an
-- invoice and are not yet tied to a repair job. A record without an invoice is no booked expense:
-- offering it would book its cost a second time.
CREATE OR REPLACE FUNCTION public.fleet_booked_repair_expenses(p_truck_id uuid)
RETURNS SETOF public.maintenance_records
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT m.* FROM public.maintenance_records m
  WHERE m.truck_id = p_truck_id AND m.company_id = app.current_company_id() AND m.cost IS NOT NULL
    AND m.source_invoice_id IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM public.fleet_repair_jobs r WHERE r.maintenance_record_id = m.id)
  ORDER BY m.service_date DESC, m.id
$$;

DO $$
DECLARE
  f text;
BEGIN
  FOREACH f IN ARRAY ARRAY[
    'public.fleet_set_availability(uuid, text, text, timestamptz)',
    'public.fleet_report_defect(uuid, uuid, text, text, uuid[])',
    'public.fleet_record_inspection(uuid, uuid, jsonb, text, uuid[])',
    'public.fleet_plan_repair_job(uuid, uuid, text, uuid, uuid, uuid, text, numeric, timestamptz, timestamptz, boolean)',
    'public.fleet_approve_repair_budget(uuid, text)',
    'public.fleet_start_repair_job(uuid)',
    'public.fleet_complete_repair_job(uuid, numeric, double precision, text, uuid, boolean)',
    'public.fleet_cancel_repair_job(uuid, text)',
    'public.fleet_resolve_defect(uuid, text)']
  LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, anon', f);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO authenticated, service_role', f);
  END LOOP;
END
$$;
