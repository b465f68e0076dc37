-- Operating expenses: money paid outside the finance documents (tolls, parking, small repairs),
-- optionally tied to a work order or a truck. The finance figures read them for a period; members
-- other than drivers read their company's rows, and only the service role writes them.

CREATE TABLE IF NOT EXISTS public.expenses (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    expense_category_id uuid,
    description text NOT NULL DEFAULT '',
    amount numeric NOT NULL DEFAULT 0,
    currency text,
    expense_date date NOT NULL,
    vendor_name text,                 -- envelope
    receipt_url text,
    notes text,
    trip_id uuid REFERENCES public.trips (id) ON DELETE SET NULL,
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS expenses_company_date_idx ON public.expenses (company_id, expense_date);
CREATE INDEX IF NOT EXISTS expenses_company_trip_idx ON public.expenses (company_id, trip_id);
CREATE INDEX IF NOT EXISTS expenses_company_truck_idx ON public.expenses (company_id, truck_id);

SELECT app.install_row_triggers('public.expenses');

ALTER TABLE public.expenses ENABLE ROW LEVEL SECURITY;
-- The read carries no company filter of its own: this policy confines it to the member's company.
DROP POLICY IF EXISTS expenses_select ON public.expenses;
CREATE POLICY expenses_select ON public.expenses FOR SELECT TO authenticated
    USING (company_id = (SELECT app.finance_company_id()));
REVOKE ALL ON public.expenses FROM anon, authenticated;
GRANT SELECT ON public.expenses TO authenticated;
GRANT ALL ON public.expenses TO service_role;
