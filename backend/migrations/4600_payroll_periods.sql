-- Payroll periods of a company's workers, with the snapshot of how their figures were calculated
-- and the payslip PDF kept in the payroll_files bucket, and the bonuses counted in them.
--
-- Office members (owner, admin, member) read both tables; drivers read nothing. No client writes
-- either table: periods are created, reviewed and moved through their statuses by the payroll
-- procedures; bonuses are written by the server side only.

CREATE EXTENSION IF NOT EXISTS btree_gist WITH SCHEMA extensions;

CREATE TABLE IF NOT EXISTS public.payroll_periods (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    worker_id uuid NOT NULL REFERENCES public.workers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    pdf_url text,
    pdf_storage_path text,
    pdf_file_name text,
    pdf_generated_at timestamptz,
    period_start date NOT NULL,
    period_end date NOT NULL,
    total_trips integer NOT NULL DEFAULT 0 CHECK (total_trips >= 0),
    total_distance numeric NOT NULL DEFAULT 0 CHECK (total_distance >= 0),
    total_dropoffs integer NOT NULL DEFAULT 0 CHECK (total_dropoffs >= 0),
    total_days integer NOT NULL DEFAULT 0 CHECK (total_days >= 0),
    day_earnings numeric(14, 2) NOT NULL DEFAULT 0,
    base_earnings numeric(14, 2) NOT NULL DEFAULT 0,
    bonus_earnings numeric(14, 2) NOT NULL DEFAULT 0,
    deductions numeric(14, 2) NOT NULL DEFAULT 0,
    total_earnings numeric(14, 2) NOT NULL DEFAULT 0,
    currency text NOT NULL DEFAULT 'EUR',
    status text NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'approved', 'paid')),
    approved_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    approved_at timestamptz,
    paid_at timestamptz,
    notes text,
    calculation_snapshot jsonb NOT NULL DEFAULT '{}'::jsonb,
    requires_review boolean NOT NULL DEFAULT true,
    reviewed_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    reviewed_at timestamptz,
    review_reason text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT payroll_periods_order CHECK (period_end >= period_start),
    CONSTRAINT payroll_periods_no_overlap EXCLUDE USING gist (
        worker_id WITH =, daterange(period_start, period_end, '[]') WITH &&)
);
CREATE INDEX IF NOT EXISTS payroll_periods_company_idx
    ON public.payroll_periods (company_id, period_start DESC, id DESC);

CREATE TABLE IF NOT EXISTS public.trip_bonuses (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    trip_id uuid REFERENCES public.trips (id) ON DELETE SET NULL,
    worker_id uuid NOT NULL REFERENCES public.workers (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    bonus_type text NOT NULL CHECK (bonus_type IN ('on_time_delivery', 'early_delivery', 'extra_trip', 'performance',
                                                   'manual', 'holiday', 'weekend')),
    amount numeric(14, 2) NOT NULL,
    currency text NOT NULL DEFAULT 'EUR',
    description text,
    is_automatic boolean NOT NULL DEFAULT false,
    created_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    payroll_period_id uuid REFERENCES public.payroll_periods (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS trip_bonuses_worker_idx ON public.trip_bonuses (company_id, worker_id, created_at DESC);

ALTER TABLE public.payroll_periods ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.trip_bonuses ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS payroll_periods_office_read ON public.payroll_periods;
CREATE POLICY payroll_periods_office_read ON public.payroll_periods FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));
DROP POLICY IF EXISTS trip_bonuses_office_read ON public.trip_bonuses;
CREATE POLICY trip_bonuses_office_read ON public.trip_bonuses FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));

REVOKE ALL ON public.payroll_periods, public.trip_bonuses FROM anon, authenticated;
GRANT SELECT ON public.payroll_periods, public.trip_bonuses TO authenticated;
GRANT ALL ON public.payroll_periods, public.trip_bonuses TO service_role;
