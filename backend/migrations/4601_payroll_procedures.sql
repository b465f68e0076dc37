-- The payroll procedures: the completed trips a pay period counts, the creation of a period with
-- its calculation evidence and payslip, its review and its way from draft to approved to paid.
-- Office members (owner, admin, member) read trips and create periods; only owners and admins
-- review, approve and pay. The company is always the caller's.

-- The caller's company when the caller is an office member, else 42501.
CREATE OR REPLACE FUNCTION app.require_payroll_office(p_roles text[]) RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
BEGIN
  IF auth.uid() IS NULL OR company IS NULL OR coalesce(app.current_member_role(), '') <> ALL (p_roles) THEN
    RAISE EXCEPTION 'Payroll is not available to this user' USING ERRCODE = '42501';
  END IF;
  RETURN company;
END
$$;
REVOKE ALL ON FUNCTION app.require_payroll_office(text[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_payroll_office(text[]) TO authenticated;

-- The calendar day a trip is paid on: the latest unloading stop (by its planned time) that was
-- completed, confirmed or entered gives the first of those moments; else the earliest planned
-- loading time; else the trip's creation. Moments count on their UTC day, planned times (wall
-- clock) on their own date; unreadable values are passed over.
CREATE OR REPLACE FUNCTION app.payroll_trip_day(p_activities jsonb, p_created_at timestamptz) RETURNS date
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  WITH stops AS (
    SELECT a ->> 'type' AS kind, a ->> 'dateTime' AS planned,
           coalesce(a ->> 'completed_at', a ->> 'confirmed_arrival_at', a ->> 'entered_geofence_at') AS reached
    FROM jsonb_array_elements(CASE WHEN jsonb_typeof(p_activities) = 'array' THEN p_activities ELSE '[]'::jsonb END) AS a
    WHERE jsonb_typeof(a) = 'object'
  )
  SELECT coalesce(
    (SELECT left(s.reached, 10)::date FROM stops s
      WHERE s.kind = 'unloading' AND s.reached ~ '^\d{4}-\d{2}-\d{2}'
      ORDER BY s.planned DESC NULLS LAST LIMIT 1),
    (SELECT min(left(s.planned, 10))::date FROM stops s
      WHERE s.kind = 'loading' AND s.planned ~ '^\d{4}-\d{2}-\d{2}'),
    (p_created_at AT TIME ZONE 'UTC')::date)
$$;

-- The company's completed trips of a driver whose payroll day lies within the period or one day
-- around it (the client keeps those of its own local days), id ascending after p_after_id.
CREATE OR REPLACE FUNCTION public.get_completed_trips_for_payroll(
    p_driver_id uuid, p_period_start date, p_period_end date, p_after_id uuid DEFAULT NULL, p_limit integer DEFAULT 500)
RETURNS SETOF public.trips
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  company uuid := app.require_payroll_office(ARRAY['owner', 'admin', 'member']);
BEGIN
  IF p_period_start IS NULL OR p_period_end IS NULL OR p_period_end < p_period_start THEN
    RAISE EXCEPTION 'Period end must be on or after period start' USING ERRCODE = '22023';
  END IF;
  IF p_limit IS NULL OR p_limit < 1 OR p_limit > 500 THEN
    RAISE EXCEPTION 'p_limit must be between 1 and 500' USING ERRCODE = '22023';
  END IF;
  RETURN QUERY
    SELECT t.* FROM public.trips t
    WHERE t.company_id = company AND t.driver_id = p_driver_id AND t.status = 'completed'
      AND (p_after_id IS NULL OR t.id > p_after_id)
      AND app.payroll_trip_day(t.activities, t.created_at) BETWEEN p_period_start - 1 AND p_period_end + 1
    ORDER BY t.id
    LIMIT p_limit;
END
$$;
REVOKE ALL ON FUNCTION public.get_completed_trips_for_payroll(uuid, date, date, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_completed_trips_for_payroll(uuid, date, date, uuid, integer) TO authenticated;

CREATE OR REPLACE FUNCTION public.create_payroll_period_with_evidence(
    p_calculation_snapshot jsonb, p_worker_id uuid, p_period_start date, p_period_end date,
    p_total_trips integer, p_total_distance numeric, p_total_dropoffs integer, p_total_days integer,
    p_day_earnings numeric, p_base_earnings numeric, p_bonus_earnings numeric, p_deductions numeric,
    p_total_earnings numeric, p_currency text, p_pdf_url text, p_pdf_storage_path text, p_pdf_file_name text,
    p_pdf_generated_at timestamptz, p_bonus_ids uuid[], p_notes text)
RETURNS public.payroll_periods
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_payroll_office(ARRAY['owner', 'admin', 'member']);
  bonus_ids uuid[] := coalesce(p_bonus_ids, '{}');
  created public.payroll_periods;
  attached integer;
BEGIN
  PERFORM 1 FROM public.workers w WHERE w.id = p_worker_id AND w.company_id = company FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Worker not found' USING ERRCODE = 'P0002';
  END IF;
  IF p_period_start IS NULL OR p_period_end IS NULL OR p_period_end < p_period_start THEN
    RAISE EXCEPTION 'Period end must be on or after period start' USING ERRCODE = '22023';
  END IF;
  IF p_calculation_snapshot IS NULL OR jsonb_typeof(p_calculation_snapshot) <> 'object' THEN
    RAISE EXCEPTION 'The calculation snapshot must be an object' USING ERRCODE = '22023';
  END IF;
  IF coalesce(p_deductions, -1) <> 0 OR p_currency IS DISTINCT FROM 'EUR' OR p_pdf_url IS NOT NULL THEN
    RAISE EXCEPTION 'A new payroll period has no deductions, is in EUR and has no legacy PDF address'
      USING ERRCODE = '22023';
  END IF;
  IF p_pdf_storage_path IS NULL OR p_pdf_file_name IS NULL
     OR left(p_pdf_storage_path, length(company::text || '/payrolls/' || p_worker_id::text || '/'))
        <> company::text || '/payrolls/' || p_worker_id::text || '/'
     OR NOT app.company_document_path_allowed('payroll_files', p_pdf_storage_path, company) THEN
    RAISE EXCEPTION 'The payslip must be stored in the worker''s payroll folder' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM public.payroll_periods p
             WHERE p.worker_id = p_worker_id
               AND daterange(p.period_start, p.period_end, '[]') && daterange(p_period_start, p_period_end, '[]')) THEN
    RAISE EXCEPTION 'The payroll period overlaps an existing period of this worker' USING ERRCODE = 'P0001';
  END IF;
  IF (SELECT count(DISTINCT b.id) FROM public.trip_bonuses b
      WHERE b.id = ANY (bonus_ids) AND b.company_id = company AND b.worker_id = p_worker_id
        AND b.payroll_period_id IS NULL AND b.currency = 'EUR')
     <> (SELECT count(DISTINCT x) FROM unnest(bonus_ids) AS x) THEN
    RAISE EXCEPTION 'Every bonus must be an unattached EUR bonus of this worker' USING ERRCODE = 'P0001';
  END IF;

  INSERT INTO public.payroll_periods (
      worker_id, company_id, pdf_url, pdf_storage_path, pdf_file_name, pdf_generated_at, period_start, period_end,
      total_trips, total_distance, total_dropoffs, total_days, day_earnings, base_earnings, bonus_earnings,
      deductions, total_earnings, currency, status, notes, calculation_snapshot, requires_review)
  VALUES (
      p_worker_id, company, NULL, p_pdf_storage_path, p_pdf_file_name, p_pdf_generated_at, p_period_start, p_period_end,
      coalesce(p_total_trips, 0), coalesce(p_total_distance, 0), coalesce(p_total_dropoffs, 0), coalesce(p_total_days, 0),
      coalesce(p_day_earnings, 0), coalesce(p_base_earnings, 0), coalesce(p_bonus_earnings, 0), 0,
      coalesce(p_total_earnings, 0), 'EUR', 'draft', p_notes, p_calculation_snapshot,
      coalesce((p_calculation_snapshot ->> 'manual_adjustment')::boolean, false)
        OR NOT coalesce((p_calculation_snapshot ->> 'has_complete_coverage')::boolean, false))
  RETURNING * INTO created;

  UPDATE public.trip_bonuses b SET payroll_period_id = created.id, updated_at = now()
  WHERE b.id = ANY (bonus_ids) AND b.company_id = company AND b.payroll_period_id IS NULL;
  GET DIAGNOSTICS attached = ROW_COUNT;
  IF attached <> (SELECT count(DISTINCT x) FROM unnest(bonus_ids) AS x) THEN
    RAISE EXCEPTION 'Every bonus must be an unattached EUR bonus of this worker' USING ERRCODE = 'P0001';
  END IF;
  RETURN created;
END
$$;
REVOKE ALL ON FUNCTION public.create_payroll_period_with_evidence(jsonb, uuid, date, date, integer, numeric, integer,
    integer, numeric, numeric, numeric, numeric, numeric, text, text, text, text, timestamptz, uuid[], text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.create_payroll_period_with_evidence(jsonb, uuid, date, date, integer, numeric, integer,
    integer, numeric, numeric, numeric, numeric, numeric, text, text, text, text, timestamptz, uuid[], text) TO authenticated;

-- draft → approved (a period that requires review must have been reviewed), approved → paid.
CREATE OR REPLACE FUNCTION public.transition_payroll_period_status(p_payroll_period_id uuid, p_new_status text)
RETURNS public.payroll_periods
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_payroll_office(ARRAY['owner', 'admin']);
  period public.payroll_periods;
BEGIN
  SELECT * INTO period FROM public.payroll_periods p
  WHERE p.id = p_payroll_period_id AND p.company_id = company FOR UPDATE;
  IF period.id IS NULL THEN
    RAISE EXCEPTION 'Payroll period not found' USING ERRCODE = 'P0002';
  END IF;
  IF period.status = 'draft' AND p_new_status = 'approved' THEN
    IF period.requires_review AND period.reviewed_at IS NULL THEN
      RAISE EXCEPTION 'This payroll period must be reviewed before it is approved' USING ERRCODE = 'P0001';
    END IF;
    UPDATE public.payroll_periods p SET status = 'approved', approved_by = auth.uid(), approved_at = now(), updated_at = now()
    WHERE p.id = period.id RETURNING * INTO period;
  ELSIF period.status = 'approved' AND p_new_status = 'paid' THEN
    UPDATE public.payroll_periods p SET status = 'paid', paid_at = now(), updated_at = now()
    WHERE p.id = period.id RETURNING * INTO period;
  ELSE
    RAISE EXCEPTION 'A payroll period cannot move from % to %', period.status, coalesce(p_new_status, 'null')
      USING ERRCODE = 'P0001';
  END IF;
  RETURN period;
END
$$;
REVOKE ALL ON FUNCTION public.transition_payroll_period_status(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.transition_payroll_period_status(uuid, text) TO authenticated;

CREATE OR REPLACE FUNCTION public.review_payroll_calculation(p_payroll_period_id uuid, p_reason text)
RETURNS public.payroll_periods
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_payroll_office(ARRAY['owner', 'admin']);
  reason text := regexp_replace(coalesce(p_reason, ''), '^\s+|\s+$', '', 'g');
  period public.payroll_periods;
BEGIN
  IF reason = '' THEN
    RAISE EXCEPTION 'A payroll review reason is required' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO period FROM public.payroll_periods p
  WHERE p.id = p_payroll_period_id AND p.company_id = company FOR UPDATE;
  IF period.id IS NULL THEN
    RAISE EXCEPTION 'Payroll period not found' USING ERRCODE = 'P0002';
  END IF;
  IF period.status <> 'draft' THEN
    RAISE EXCEPTION 'Only a draft payroll period can be reviewed' USING ERRCODE = 'P0001';
  END IF;
  UPDATE public.payroll_periods p
  SET reviewed_by = auth.uid(), reviewed_at = now(), review_reason = reason, updated_at = now()
  WHERE p.id = period.id RETURNING * INTO period;
  RETURN period;
END
$$;
REVOKE ALL ON FUNCTION public.review_payroll_calculation(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.review_payroll_calculation(uuid, text) TO authenticated;
