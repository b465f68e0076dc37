-- The read side of fleet operations: each vehicle's availability, its open defects, its repair
-- jobs, its inspections and its downtime. Members read their company's rows; the commands that
-- write them are procedures of their own (maintenance and defects), so no member writes here
-- directly.

CREATE TABLE IF NOT EXISTS public.fleet_vehicle_states (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL UNIQUE REFERENCES public.trucks (id) ON DELETE CASCADE,
    state text NOT NULL CHECK (state IN ('available', 'in_workshop', 'out_of_service')),
    reason text,
    expected_return_at timestamptz,
    updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.fleet_defects (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    request_id uuid,
    summary text NOT NULL,
    severity text NOT NULL CHECK (severity IN ('minor', 'major', 'critical')),
    status text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'resolved')),
    source_report_id uuid,
    document_ids uuid[] NOT NULL DEFAULT '{}',
    resolved_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS fleet_defects_truck_idx ON public.fleet_defects (company_id, truck_id, created_at DESC);

CREATE TABLE IF NOT EXISTS public.fleet_repair_jobs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    request_id uuid,
    description text NOT NULL,
    status text NOT NULL DEFAULT 'planned' CHECK (status IN ('planned', 'in_progress', 'completed', 'cancelled')),
    defect_id uuid REFERENCES public.fleet_defects (id) ON DELETE SET NULL,
    schedule_id uuid REFERENCES public.maintenance_schedules (id) ON DELETE SET NULL,
    assigned_to uuid,
    service_provider text,
    estimated_cost numeric,
    actual_cost numeric,
    source_invoice_id uuid,
    maintenance_record_id uuid REFERENCES public.maintenance_records (id) ON DELETE SET NULL,
    expected_return_at timestamptz,
    appointment_at timestamptz,
    requires_approval boolean NOT NULL DEFAULT false,
    approved_at timestamptz,
    approved_budget numeric,
    completed_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS fleet_repair_jobs_truck_idx ON public.fleet_repair_jobs (company_id, truck_id, created_at DESC);

CREATE TABLE IF NOT EXISTS public.fleet_inspections (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    request_id uuid,
    passed boolean NOT NULL,
    checklist jsonb NOT NULL DEFAULT '{}'::jsonb,
    note text,
    document_ids uuid[] NOT NULL DEFAULT '{}',
    performed_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS fleet_inspections_truck_idx ON public.fleet_inspections (company_id, truck_id, performed_at DESC);

CREATE TABLE IF NOT EXISTS public.fleet_downtime (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    started_at timestamptz NOT NULL DEFAULT now(),
    ended_at timestamptz,
    reason text
);
CREATE INDEX IF NOT EXISTS fleet_downtime_truck_idx ON public.fleet_downtime (company_id, truck_id, started_at DESC);

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['fleet_vehicle_states', 'fleet_defects', 'fleet_repair_jobs', 'fleet_inspections', 'fleet_downtime']
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('DROP POLICY IF EXISTS %I ON public.%I', t || '_company_read', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated '
                   'USING (company_id = (SELECT app.current_company_id()))', t || '_company_read', t);
    EXECUTE format('REVOKE ALL ON public.%I FROM anon, authenticated', t);
    EXECUTE format('GRANT SELECT ON public.%I TO authenticated', t);
    EXECUTE format('GRANT ALL ON public.%I TO service_role', t);
    PERFORM realtime.publish(('public.' || t)::regclass);
  END LOOP;
END
$$;

-- The operational condition of up to 100 of the caller's vehicles: their states, open defects,
-- current repair jobs (planned or in progress), inspections and open downtime, the newest first.
-- Ids of other companies' vehicles and ids that are no UUIDs are left out.
CREATE OR REPLACE FUNCTION public.fleet_operations_snapshot(p_truck_ids text[])
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  ids uuid[];
BEGIN
  IF coalesce(cardinality(p_truck_ids), 0) > 100 THEN
    RAISE EXCEPTION 'At most 100 vehicles per snapshot' USING ERRCODE = '22023';
  END IF;
  SELECT coalesce(array_agg(t.id), '{}') INTO ids
  FROM public.trucks t
  WHERE t.company_id = app.current_company_id()
    AND t.id::text IN (SELECT lower(candidate) FROM unnest(coalesce(p_truck_ids, '{}')) AS candidate);
  RETURN jsonb_build_object(
    'states', coalesce((SELECT jsonb_agg(to_jsonb(s) ORDER BY s.truck_id) FROM public.fleet_vehicle_states s
                        WHERE s.truck_id = ANY (ids)), '[]'::jsonb),
    'defects', coalesce((SELECT jsonb_agg(to_jsonb(d) ORDER BY d.created_at DESC, d.id) FROM public.fleet_defects d
                         WHERE d.truck_id = ANY (ids) AND d.status = 'open'), '[]'::jsonb),
    'repairs', coalesce((SELECT jsonb_agg(to_jsonb(r) ORDER BY r.created_at DESC, r.id) FROM public.fleet_repair_jobs r
                         WHERE r.truck_id = ANY (ids) AND r.status IN ('planned', 'in_progress')), '[]'::jsonb),
    'inspections', coalesce((SELECT jsonb_agg(to_jsonb(i) ORDER BY i.performed_at DESC, i.id) FROM public.fleet_inspections i
                             WHERE i.truck_id = ANY (ids)), '[]'::jsonb),
    'downtime', coalesce((SELECT jsonb_agg(to_jsonb(w) ORDER BY w.started_at DESC, w.id) FROM public.fleet_downtime w
                          WHERE w.truck_id = ANY (ids) AND w.ended_at IS NULL), '[]'::jsonb));
END
$$;
REVOKE ALL ON FUNCTION public.fleet_operations_snapshot(text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.fleet_operations_snapshot(text[]) TO authenticated, service_role;

-- The maintenance records of a vehicle that carry a cost and are not yet booked to a repair job:
-- the expenses a completed repair can point at.
CREATE OR REPLACE FUNCTION public.fleet_booked_repair_expenses(p_truck_id uuid)
RETURNS SETOF public.maintenance_records
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT m.* FROM public.maintenance_records m
  WHERE m.truck_id = p_truck_id AND m.company_id = app.current_company_id() AND m.cost IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM public.fleet_repair_jobs r WHERE r.maintenance_record_id = m.id)
  ORDER BY m.service_date DESC, m.id
$$;
REVOKE ALL ON FUNCTION public.fleet_booked_repair_expenses(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.fleet_booked_repair_expenses(uuid) TO authenticated, service_role;
