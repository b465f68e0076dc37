-- Advances paid to drivers, their monthly repayment schedules, salary deductions, the allocation
-- of deductions to instalments and the history of schedule changes. Money in integer cents.
--
-- Advances are open to owners, admins and members of a company whose settings enable them,
-- never to drivers. Clients read them through driver_advance_workspace(); the writing procedures
-- belong to the payroll migrations.

CREATE TABLE IF NOT EXISTS public.driver_advances (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    worker_id uuid NOT NULL REFERENCES public.workers (id) ON DELETE CASCADE,
    issued_on date NOT NULL,
    amount_cents bigint NOT NULL CHECK (amount_cents > 0),
    note text,            -- envelope
    revision integer NOT NULL DEFAULT 1,
    voided_at timestamptz,
    created_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS driver_advances_company_idx ON public.driver_advances (company_id, issued_on);

CREATE TABLE IF NOT EXISTS public.driver_advance_installments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    advance_id uuid NOT NULL REFERENCES public.driver_advances (id) ON DELETE CASCADE,
    salary_month date NOT NULL,
    amount_cents bigint NOT NULL CHECK (amount_cents >= 0),
    is_retired boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS driver_advance_installments_advance_idx ON public.driver_advance_installments (advance_id);

CREATE TABLE IF NOT EXISTS public.driver_advance_deductions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    worker_id uuid NOT NULL REFERENCES public.workers (id) ON DELETE CASCADE,
    salary_month date NOT NULL,
    deducted_on date NOT NULL,
    amount_cents bigint NOT NULL CHECK (amount_cents > 0),
    voided_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.driver_advance_allocations (
    deduction_id uuid NOT NULL REFERENCES public.driver_advance_deductions (id) ON DELETE CASCADE,
    installment_id uuid NOT NULL REFERENCES public.driver_advance_installments (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    amount_cents bigint NOT NULL CHECK (amount_cents > 0),
    PRIMARY KEY (deduction_id, installment_id)
);

CREATE TABLE IF NOT EXISTS public.driver_advance_schedule_events (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    advance_id uuid NOT NULL REFERENCES public.driver_advances (id) ON DELETE CASCADE,
    kind text NOT NULL,
    before_schedule jsonb NOT NULL DEFAULT '[]'::jsonb,
    after_schedule jsonb NOT NULL DEFAULT '[]'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now()
);

-- Whether the caller may see and manage advances.
CREATE OR REPLACE FUNCTION app.can_manage_driver_advances() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT app.current_member_role() IN ('owner', 'admin', 'member')
     AND EXISTS (SELECT 1 FROM public.company_settings s
                 WHERE s.company_id = app.current_company_id() AND s.driver_advances_enabled)
$$;
REVOKE ALL ON FUNCTION app.can_manage_driver_advances() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.can_manage_driver_advances() TO authenticated, service_role;

ALTER TABLE public.driver_advances ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.driver_advance_installments ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.driver_advance_deductions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.driver_advance_allocations ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.driver_advance_schedule_events ENABLE ROW LEVEL SECURITY;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['driver_advances', 'driver_advance_installments', 'driver_advance_deductions',
                           'driver_advance_allocations', 'driver_advance_schedule_events'] LOOP
    EXECUTE format('DROP POLICY IF EXISTS %I ON public.%I', t || '_read', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated '
                   'USING (company_id = app.current_company_id() AND app.can_manage_driver_advances())',
                   t || '_read', t);
  END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION public.driver_advance_workspace()
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  company uuid := app.current_company_id();
BEGIN
  IF company IS NULL OR NOT app.can_manage_driver_advances() THEN
    RAISE EXCEPTION 'driver advances are not available to this user' USING ERRCODE = '42501';
  END IF;
  RETURN jsonb_build_object(
    'advances', coalesce((SELECT jsonb_agg(jsonb_build_object(
        'id', a.id, 'worker_id', a.worker_id, 'issued_on', a.issued_on, 'amount_cents', a.amount_cents,
        'created_at', a.created_at, 'revision', a.revision, 'note', a.note, 'voided_at', a.voided_at)
        ORDER BY a.issued_on DESC, a.created_at DESC, a.id)
      FROM public.driver_advances a WHERE a.company_id = company), '[]'::jsonb),
    'installments', coalesce((SELECT jsonb_agg(jsonb_build_object(
        'id', i.id, 'advance_id', i.advance_id, 'salary_month', i.salary_month,
        'amount_cents', i.amount_cents, 'is_retired', i.is_retired)
        ORDER BY i.salary_month, i.id)
      FROM public.driver_advance_installments i WHERE i.company_id = company), '[]'::jsonb),
    'deductions', coalesce((SELECT jsonb_agg(jsonb_build_object(
        'id', d.id, 'worker_id', d.worker_id, 'salary_month', d.salary_month, 'deducted_on', d.deducted_on,
        'amount_cents', d.amount_cents, 'created_at', d.created_at, 'voided_at', d.voided_at)
        ORDER BY d.deducted_on DESC, d.id)
      FROM public.driver_advance_deductions d WHERE d.company_id = company), '[]'::jsonb),
    'allocations', coalesce((SELECT jsonb_agg(jsonb_build_object(
        'deduction_id', l.deduction_id, 'installment_id', l.installment_id, 'amount_cents', l.amount_cents)
        ORDER BY l.deduction_id, l.installment_id)
      FROM public.driver_advance_allocations l WHERE l.company_id = company), '[]'::jsonb),
    'events', coalesce((SELECT jsonb_agg(jsonb_build_object(
        'id', e.id, 'advance_id', e.advance_id, 'kind', e.kind, 'created_at', e.created_at,
        'before_schedule', e.before_schedule, 'after_schedule', e.after_schedule)
        ORDER BY e.created_at, e.id)
      FROM public.driver_advance_schedule_events e WHERE e.company_id = company), '[]'::jsonb),
    'today', app.today_sofia());
END
$$;
