-- Maintenance schedules and performed services of the company's vehicles.

CREATE TABLE IF NOT EXISTS public.maintenance_schedules (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    maintenance_type text NOT NULL,
    custom_type_name text,
    interval_km double precision NOT NULL DEFAULT 0,
    interval_days integer,
    estimated_cost numeric,
    notes text,
    reminders_enabled boolean NOT NULL DEFAULT false,
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS maintenance_schedules_truck_idx ON public.maintenance_schedules (truck_id, id);

CREATE TABLE IF NOT EXISTS public.maintenance_records (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    schedule_id uuid REFERENCES public.maintenance_schedules (id) ON DELETE SET NULL,
    source_invoice_id uuid,
    maintenance_type text NOT NULL,
    custom_type_name text,
    service_date timestamptz NOT NULL,
    odometer_at_service double precision NOT NULL,
    cost numeric,
    currency text NOT NULL DEFAULT 'EUR',
    service_provider text,
    notes text,
    next_service_due_km double precision,
    next_service_due_date timestamptz,
    parts_replaced jsonb NOT NULL DEFAULT '[]'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS maintenance_records_truck_idx ON public.maintenance_records (truck_id, id);

-- Whether the vehicle is one of the caller's company.
CREATE OR REPLACE FUNCTION app.is_company_truck(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.trucks t WHERE t.id = target AND t.company_id = app.current_company_id())
$$;
REVOKE ALL ON FUNCTION app.is_company_truck(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_truck(uuid) TO authenticated, service_role;

SELECT app.install_row_triggers('public.maintenance_schedules');
SELECT app.install_row_triggers('public.maintenance_records');

ALTER TABLE public.maintenance_schedules ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.maintenance_records ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS maintenance_schedules_company ON public.maintenance_schedules;
CREATE POLICY maintenance_schedules_company ON public.maintenance_schedules FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_truck(truck_id));
DROP POLICY IF EXISTS maintenance_records_company ON public.maintenance_records;
CREATE POLICY maintenance_records_company ON public.maintenance_records FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_truck(truck_id));
