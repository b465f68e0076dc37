-- The vehicle inspector's data: the drivers' defect reports of a vehicle and the company's own
-- entries of the parts and services catalogue. Drivers file reports for the company's vehicles and
-- read their own; the office reads every report of the company and changes only its status. The
-- office reads and adds catalogue entries; an entry is never changed or removed, and one whose id
-- exists already (also another company's) is left as it is.

CREATE TABLE IF NOT EXISTS public.vehicle_defect_reports (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    reported_by uuid NOT NULL DEFAULT auth.uid(),
    component_name text NOT NULL CHECK (length(btrim(component_name)) BETWEEN 1 AND 200),
    description text NOT NULL CHECK (length(description) <= 4000),
    severity text NOT NULL DEFAULT 'minor' CHECK (length(severity) <= 32),
    status text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'in_progress', 'resolved')),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS vehicle_defect_reports_truck_idx
    ON public.vehicle_defect_reports (company_id, truck_id, created_at DESC);

CREATE TABLE IF NOT EXISTS public.vehicle_component_catalog (
    id uuid PRIMARY KEY,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL CHECK (length(btrim(name)) BETWEEN 1 AND 120),
    is_service boolean NOT NULL DEFAULT false,
    vehicle_kind text NOT NULL DEFAULT 'both' CHECK (vehicle_kind IN ('both', 'truck', 'trailer')),
    model_targets text[] NOT NULL DEFAULT '{}' CHECK (cardinality(model_targets) <= 32),
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS vehicle_component_catalog_company_idx ON public.vehicle_component_catalog (company_id, id DESC);

SELECT app.install_row_triggers('public.vehicle_defect_reports');

-- Whether the caller works in the office of the company (not a driver).
CREATE OR REPLACE FUNCTION app.is_office_member() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT coalesce(app.current_member_role() IN ('owner', 'admin', 'member'), false)
$$;
REVOKE ALL ON FUNCTION app.is_office_member() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_office_member() TO authenticated, service_role;

ALTER TABLE public.vehicle_defect_reports ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.vehicle_component_catalog ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS vehicle_defect_reports_read ON public.vehicle_defect_reports;
CREATE POLICY vehicle_defect_reports_read ON public.vehicle_defect_reports FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND (app.is_office_member() OR reported_by = auth.uid()));
DROP POLICY IF EXISTS vehicle_defect_reports_file ON public.vehicle_defect_reports;
CREATE POLICY vehicle_defect_reports_file ON public.vehicle_defect_reports FOR INSERT TO authenticated
    WITH CHECK (company_id = app.current_company_id() AND reported_by = auth.uid()
                AND app.current_member_role() = 'driver' AND app.is_company_truck(truck_id));
DROP POLICY IF EXISTS vehicle_defect_reports_status ON public.vehicle_defect_reports;
CREATE POLICY vehicle_defect_reports_status ON public.vehicle_defect_reports FOR UPDATE TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member())
    WITH CHECK (company_id = app.current_company_id() AND app.is_office_member());

DROP POLICY IF EXISTS vehicle_component_catalog_read ON public.vehicle_component_catalog;
CREATE POLICY vehicle_component_catalog_read ON public.vehicle_component_catalog FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member());
DROP POLICY IF EXISTS vehicle_component_catalog_add ON public.vehicle_component_catalog;
CREATE POLICY vehicle_component_catalog_add ON public.vehicle_component_catalog FOR INSERT TO authenticated
    WITH CHECK (company_id = app.current_company_id() AND app.is_office_member());

REVOKE ALL ON public.vehicle_defect_reports FROM anon, authenticated;
GRANT SELECT ON public.vehicle_defect_reports TO authenticated;
GRANT INSERT (truck_id, company_id, component_name, description, severity) ON public.vehicle_defect_reports TO authenticated;
GRANT UPDATE (status) ON public.vehicle_defect_reports TO authenticated;
GRANT ALL ON public.vehicle_defect_reports TO service_role;

REVOKE ALL ON public.vehicle_component_catalog FROM anon, authenticated;
GRANT SELECT, INSERT ON public.vehicle_component_catalog TO authenticated;
GRANT ALL ON public.vehicle_component_catalog TO service_role;
