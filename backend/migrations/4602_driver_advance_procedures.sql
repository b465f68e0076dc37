-- The procedures that change driver advances: creating an advance with its repayment schedule,
-- rescheduling what is left of it, recording a salary deduction allocated to open instalments,
-- reversing a deduction and voiding an advance. Each is for the callers that may manage advances
-- (app.can_manage_driver_advances(), else 42501) and works in the caller's company only.
--
-- Creating, rescheduling and deducting carry a request id: a repeated id answers the first
-- result without doing anything again. Reversal and voiding carry none: repeating them changes
-- nothing. Rows are never deleted; reversed deductions and voided advances keep their history.

CREATE TABLE IF NOT EXISTS public.driver_advance_requests (
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    request_id uuid NOT NULL,
    kind text NOT NULL,
    result jsonb NOT NULL DEFAULT '{}'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (company_id, request_id)
);
ALTER TABLE public.driver_advance_requests ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.driver_advance_requests FROM anon, authenticated;
GRANT ALL ON public.driver_advance_requests TO service_role;

CREATE OR REPLACE FUNCTION app.require_advance_manager() RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
BEGIN
  IF auth.uid() IS NULL OR company IS NULL OR NOT app.can_manage_driver_advances() THEN
    RAISE EXCEPTION 'driver advances are not available to this user' USING ERRCODE = '42501';
  END IF;
  RETURN company;
END
$$;
REVOKE ALL ON FUNCTION app.require_advance_manager() FROM PUBLIC;

-- Claims a request id for this company; answers the first result when it was claimed before (or
-- null when this call claimed it). An id claimed by another kind of request is refused.
CREATE OR REPLACE FUNCTION app.claim_advance_request(company uuid, p_request_id uuid, p_kind text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  earlier public.driver_advance_requests;
BEGIN
  IF p_request_id IS NULL THEN
    RAISE EXCEPTION 'A request id is required' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.driver_advance_requests (company_id, request_id, kind) VALUES (company, p_request_id, p_kind)
  ON CONFLICT DO NOTHING;
  IF FOUND THEN
    RETURN NULL;
  END IF;
  SELECT * INTO earlier FROM public.driver_advance_requests r
  WHERE r.company_id = company AND r.request_id = p_request_id FOR UPDATE;
  IF earlier.kind <> p_kind THEN
    RAISE EXCEPTION 'This request id belongs to another request' USING ERRCODE = 'P0001';
  END IF;
  RETURN earlier.result;
END
$$;
REVOKE ALL ON FUNCTION app.claim_advance_request(uuid, uuid, text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.settle_advance_request(company uuid, p_request_id uuid, p_result jsonb) RETURNS jsonb
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  UPDATE public.driver_advance_requests r SET result = p_result
  WHERE r.company_id = company AND r.request_id = p_request_id
  RETURNING r.result
$$;
REVOKE ALL ON FUNCTION app.settle_advance_request(uuid, uuid, jsonb) FROM PUBLIC;

-- A repayment schedule as rows: 1 to 120 entries {salary_month, amount_cents} of distinct
-- salary months (first days), each above 0 cents and none before p_first_month, summing to
-- p_total; else P0001.
CREATE OR REPLACE FUNCTION app.checked_advance_schedule(p_schedule jsonb, p_total bigint, p_first_month date)
RETURNS TABLE (salary_month date, amount_cents bigint)
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
DECLARE
  entry jsonb;
  month date;
  cents bigint;
  months date[] := '{}';
  total bigint := 0;
BEGIN
  IF p_schedule IS NULL OR jsonb_typeof(p_schedule) <> 'array'
     OR jsonb_array_length(p_schedule) < 1 OR jsonb_array_length(p_schedule) > 120 THEN
    RAISE EXCEPTION 'A schedule holds 1 to 120 salary months' USING ERRCODE = 'P0001';
  END IF;
  FOR entry IN SELECT e FROM jsonb_array_elements(p_schedule) AS e LOOP
    IF jsonb_typeof(entry) <> 'object' OR jsonb_typeof(entry -> 'amount_cents') <> 'number'
       OR coalesce(entry ->> 'salary_month', '') !~ '^\d{4}-\d{2}-01$' THEN
      RAISE EXCEPTION 'Each schedule entry needs a salary month and an amount in cents' USING ERRCODE = 'P0001';
    END IF;
    month := (entry ->> 'salary_month')::date;
    IF (entry ->> 'amount_cents')::numeric <> trunc((entry ->> 'amount_cents')::numeric)
       OR (entry ->> 'amount_cents')::numeric <= 0 THEN
      RAISE EXCEPTION 'Each instalment must be a whole number of cents above 0' USING ERRCODE = 'P0001';
    END IF;
    cents := (entry ->> 'amount_cents')::numeric::bigint;
    IF month = ANY (months) THEN
      RAISE EXCEPTION 'A salary month appears twice in the schedule' USING ERRCODE = 'P0001';
    END IF;
    IF month < p_first_month THEN
      RAISE EXCEPTION 'No instalment may fall before the month of the payout' USING ERRCODE = 'P0001';
    END IF;
    months := months || month;
    total := total + cents;
    salary_month := month;
    amount_cents := cents;
    RETURN NEXT;
  END LOOP;
  IF total <> p_total THEN
    RAISE EXCEPTION 'The schedule must add up to %', p_total USING ERRCODE = 'P0001';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.checked_advance_schedule(jsonb, bigint, date) FROM PUBLIC;

-- The live (not reversed) cents allocated to an instalment.
CREATE OR REPLACE FUNCTION app.advance_installment_allocated(p_installment_id uuid) RETURNS bigint
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(sum(l.amount_cents), 0)::bigint
  FROM public.driver_advance_allocations l
  JOIN public.driver_advance_deductions d ON d.id = l.deduction_id AND d.voided_at IS NULL
  WHERE l.installment_id = p_installment_id
$$;
REVOKE ALL ON FUNCTION app.advance_installment_allocated(uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.create_driver_advance(
    p_request_id uuid, p_worker_id uuid, p_issued_on date, p_amount_cents bigint, p_schedule jsonb, p_note text DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_advance_manager();
  earlier jsonb := app.claim_advance_request(company, p_request_id, 'create');
  new_advance uuid;
  schedule jsonb;
BEGIN
  IF earlier IS NOT NULL THEN
    RETURN earlier;
  END IF;
  PERFORM 1 FROM public.workers w WHERE w.id = p_worker_id AND w.company_id = company FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Worker not found' USING ERRCODE = 'P0002';
  END IF;
  IF p_issued_on IS NULL OR p_amount_cents IS NULL OR p_amount_cents <= 0 THEN
    RAISE EXCEPTION 'An advance needs a payout date and an amount above 0' USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO public.driver_advances (company_id, worker_id, issued_on, amount_cents, note, created_by)
  VALUES (company, p_worker_id, p_issued_on, p_amount_cents, nullif(p_note, ''), auth.uid())
  RETURNING id INTO new_advance;
  INSERT INTO public.driver_advance_installments (company_id, advance_id, salary_month, amount_cents)
  SELECT company, new_advance, s.salary_month, s.amount_cents
  FROM app.checked_advance_schedule(p_schedule, p_amount_cents, date_trunc('month', p_issued_on)::date) s;
  SELECT coalesce(jsonb_agg(jsonb_build_object('salary_month', i.salary_month, 'amount_cents', i.amount_cents)
                            ORDER BY i.salary_month), '[]'::jsonb)
  INTO schedule FROM public.driver_advance_installments i WHERE i.advance_id = new_advance;
  INSERT INTO public.driver_advance_schedule_events (company_id, advance_id, kind, before_schedule, after_schedule)
  VALUES (company, new_advance, 'created', '[]'::jsonb, schedule);
  RETURN app.settle_advance_request(company, p_request_id, jsonb_build_object('advance_id', new_advance));
END
$$;

CREATE OR REPLACE FUNCTION public.reschedule_driver_advance(
    p_advance_id uuid, p_request_id uuid, p_revision integer, p_schedule jsonb)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_advance_manager();
  earlier jsonb := app.claim_advance_request(company, p_request_id, 'reschedule');
  advance public.driver_advances;
  remaining bigint;
  before_schedule jsonb;
  after_schedule jsonb;
BEGIN
  IF earlier IS NOT NULL THEN
    RETURN earlier;
  END IF;
  SELECT * INTO advance FROM public.driver_advances a WHERE a.id = p_advance_id AND a.company_id = company FOR UPDATE;
  IF advance.id IS NULL THEN
    RAISE EXCEPTION 'Advance not found' USING ERRCODE = 'P0002';
  END IF;
  IF p_revision IS DISTINCT FROM advance.revision THEN
    RAISE EXCEPTION 'The advance changed since it was loaded' USING ERRCODE = '40001';
  END IF;
  IF advance.voided_at IS NOT NULL THEN
    RAISE EXCEPTION 'A voided advance cannot be rescheduled' USING ERRCODE = 'P0001';
  END IF;
  remaining := advance.amount_cents - coalesce((
      SELECT sum(app.advance_installment_allocated(i.id)) FROM public.driver_advance_installments i
      WHERE i.advance_id = advance.id), 0);
  SELECT coalesce(jsonb_agg(jsonb_build_object('salary_month', i.salary_month,
                                               'amount_cents', i.amount_cents - app.advance_installment_allocated(i.id))
                            ORDER BY i.salary_month), '[]'::jsonb)
  INTO before_schedule FROM public.driver_advance_installments i
  WHERE i.advance_id = advance.id AND NOT i.is_retired AND i.amount_cents > app.advance_installment_allocated(i.id);

  -- What is still owed moves to the new schedule; fully repaid instalments stay as they are.
  UPDATE public.driver_advance_installments i SET is_retired = true
  WHERE i.advance_id = advance.id AND NOT i.is_retired AND i.amount_cents > app.advance_installment_allocated(i.id);
  INSERT INTO public.driver_advance_installments (company_id, advance_id, salary_month, amount_cents)
  SELECT company, advance.id, s.salary_month, s.amount_cents
  FROM app.checked_advance_schedule(p_schedule, remaining, date_trunc('month', advance.issued_on)::date) s;
  SELECT coalesce(jsonb_agg(jsonb_build_object('salary_month', i.salary_month, 'amount_cents', i.amount_cents)
                            ORDER BY i.salary_month), '[]'::jsonb)
  INTO after_schedule FROM public.driver_advance_installments i
  WHERE i.advance_id = advance.id AND NOT i.is_retired AND i.amount_cents > app.advance_installment_allocated(i.id);
  INSERT INTO public.driver_advance_schedule_events (company_id, advance_id, kind, before_schedule, after_schedule)
  VALUES (company, advance.id, 'rescheduled', before_schedule, after_schedule);
  UPDATE public.driver_advances a SET revision = a.revision + 1, updated_at = now() WHERE a.id = advance.id;
  RETURN app.settle_advance_request(company, p_request_id,
      jsonb_build_object('advance_id', advance.id, 'revision', advance.revision + 1));
END
$$;

CREATE OR REPLACE FUNCTION public.record_driver_advance_deduction(
    p_request_id uuid, p_worker_id uuid, p_salary_month date, p_deducted_on date, p_allocations jsonb)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_advance_manager();
  earlier jsonb := app.claim_advance_request(company, p_request_id, 'deduction');
  entry jsonb;
  installment_id uuid;
  cents numeric;
  seen uuid[] := '{}';
  total bigint := 0;
  deduction_id uuid;
BEGIN
  IF earlier IS NOT NULL THEN
    RETURN earlier;
  END IF;
  PERFORM 1 FROM public.workers w WHERE w.id = p_worker_id AND w.company_id = company FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Worker not found' USING ERRCODE = 'P0002';
  END IF;
  IF p_salary_month IS NULL OR p_deducted_on IS NULL OR extract(day FROM p_salary_month) <> 1 THEN
    RAISE EXCEPTION 'A deduction needs a salary month (first day) and a date' USING ERRCODE = 'P0001';
  END IF;
  IF p_allocations IS NULL OR jsonb_typeof(p_allocations) <> 'array' OR jsonb_array_length(p_allocations) = 0 THEN
    RAISE EXCEPTION 'A deduction is allocated to at least one instalment' USING ERRCODE = 'P0001';
  END IF;
  INSERT INTO public.driver_advance_deductions (company_id, worker_id, salary_month, deducted_on, amount_cents)
  VALUES (company, p_worker_id, p_salary_month, p_deducted_on, 1)
  RETURNING id INTO deduction_id;
  FOR entry IN SELECT e FROM jsonb_array_elements(p_allocations) AS e LOOP
    IF jsonb_typeof(entry) <> 'object' OR jsonb_typeof(entry -> 'amount_cents') <> 'number'
       OR coalesce(entry ->> 'installment_id', '') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
      RAISE EXCEPTION 'Each allocation needs an instalment and an amount in cents' USING ERRCODE = 'P0001';
    END IF;
    installment_id := (entry ->> 'installment_id')::uuid;
    cents := (entry ->> 'amount_cents')::numeric;
    IF cents <> trunc(cents) OR cents <= 0 OR installment_id = ANY (seen) THEN
      RAISE EXCEPTION 'Each allocation is a whole number of cents above 0 to a distinct instalment' USING ERRCODE = 'P0001';
    END IF;
    PERFORM 1 FROM public.driver_advance_installments i
    JOIN public.driver_advances a ON a.id = i.advance_id
    WHERE i.id = installment_id AND i.company_id = company AND a.worker_id = p_worker_id
      AND a.voided_at IS NULL AND NOT i.is_retired
      AND cents <= i.amount_cents - app.advance_installment_allocated(i.id)
      AND p_deducted_on >= a.issued_on
    FOR UPDATE OF i;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'An allocation goes to an instalment that is not open for this worker, exceeds what is left of it or precedes its payout'
        USING ERRCODE = 'P0001';
    END IF;
    INSERT INTO public.driver_advance_allocations (deduction_id, installment_id, company_id, amount_cents)
    VALUES (deduction_id, installment_id, company, cents::bigint);
    seen := seen || installment_id;
    total := total + cents::bigint;
  END LOOP;
  UPDATE public.driver_advance_deductions d SET amount_cents = total WHERE d.id = deduction_id;
  RETURN app.settle_advance_request(company, p_request_id, jsonb_build_object('deduction_id', deduction_id));
END
$$;

CREATE OR REPLACE FUNCTION public.reverse_driver_advance_deduction(p_deduction_id uuid)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_advance_manager();
BEGIN
  PERFORM 1 FROM public.driver_advance_deductions d WHERE d.id = p_deduction_id AND d.company_id = company FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Deduction not found' USING ERRCODE = 'P0002';
  END IF;
  UPDATE public.driver_advance_deductions d SET voided_at = now()
  WHERE d.id = p_deduction_id AND d.voided_at IS NULL;
END
$$;

CREATE OR REPLACE FUNCTION public.void_driver_advance(p_advance_id uuid)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_advance_manager();
  advance public.driver_advances;
BEGIN
  SELECT * INTO advance FROM public.driver_advances a WHERE a.id = p_advance_id AND a.company_id = company FOR UPDATE;
  IF advance.id IS NULL THEN
    RAISE EXCEPTION 'Advance not found' USING ERRCODE = 'P0002';
  END IF;
  IF advance.voided_at IS NOT NULL THEN
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM public.driver_advance_installments i
             WHERE i.advance_id = advance.id AND app.advance_installment_allocated(i.id) > 0) THEN
    RAISE EXCEPTION 'Reverse the deductions of this advance before voiding it' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.driver_advances a SET voided_at = now(), updated_at = now() WHERE a.id = advance.id;
END
$$;

DO $$
DECLARE
  f text;
BEGIN
  FOREACH f IN ARRAY ARRAY[
      'public.create_driver_advance(uuid, uuid, date, bigint, jsonb, text)',
      'public.reschedule_driver_advance(uuid, uuid, integer, jsonb)',
      'public.record_driver_advance_deduction(uuid, uuid, date, date, jsonb)',
      'public.reverse_driver_advance_deduction(uuid)',
      'public.void_driver_advance(uuid)'] LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, anon', f);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO authenticated', f);
  END LOOP;
END
$$;
