-- The fixed costs of the company's trucks: an annual amount of one kind, in effect from its first
-- day to its last (inclusive, open when empty). The office reads them; only the owner and the
-- admins write them, and only for a truck of the company. Drivers see nothing.

CREATE TABLE IF NOT EXISTS public.truck_costs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    cost_type text NOT NULL
        CHECK (cost_type IN ('depreciation', 'insurance', 'tax', 'lease', 'registration', 'other')),
    annual_cost numeric NOT NULL,
    monthly_cost numeric,
    effective_from timestamptz NOT NULL,
    effective_to timestamptz,
    notes text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT truck_costs_effective_order CHECK (effective_to IS NULL OR effective_to >= effective_from)
);
CREATE INDEX IF NOT EXISTS truck_costs_truck_idx ON public.truck_costs (truck_id, id);
CREATE INDEX IF NOT EXISTS truck_costs_company_idx ON public.truck_costs (company_id, truck_id, effective_from);

SELECT app.install_row_triggers('public.truck_costs');

ALTER TABLE public.truck_costs ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS truck_costs_read ON public.truck_costs;
CREATE POLICY truck_costs_read ON public.truck_costs FOR SELECT TO authenticated
    USING (company_id = app.current_company_id() AND app.is_office_member());
DROP POLICY IF EXISTS truck_costs_insert ON public.truck_costs;
CREATE POLICY truck_costs_insert ON public.truck_costs FOR INSERT TO authenticated
    WITH CHECK (company_id = app.current_company_id() AND app.current_member_role() IN ('owner', 'admin')
                AND app.is_company_truck(truck_id));
DROP POLICY IF EXISTS truck_costs_update ON public.truck_costs;
CREATE POLICY truck_costs_update ON public.truck_costs FOR UPDATE TO authenticated
    USING (company_id = app.current_company_id() AND app.current_member_role() IN ('owner', 'admin'))
    WITH CHECK (company_id = app.current_company_id() AND app.current_member_role() IN ('owner', 'admin')
                AND app.is_company_truck(truck_id));
DROP POLICY IF EXISTS truck_costs_delete ON public.truck_costs;
CREATE POLICY truck_costs_delete ON public.truck_costs FOR DELETE TO authenticated
    USING (company_id = app.current_company_id() AND app.current_member_role() IN ('owner', 'admin'));

REVOKE ALL ON public.truck_costs FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.truck_costs TO authenticated;
GRANT ALL ON public.truck_costs TO service_role;
