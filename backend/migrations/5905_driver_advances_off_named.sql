-- A member who may manage advances in a company whose advances are not turned on is told which of
-- the two it is: the workspace names the switched-off company setting (hint "driver-advances-off")
-- instead of the refusal every other caller gets.
CREATE OR REPLACE FUNCTION public.driver_advance_workspace()
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  company uuid := app.current_company_id();
BEGIN
  IF company IS NULL OR coalesce(app.current_member_role(), '') NOT IN ('owner', 'admin', 'member') THEN
    RAISE EXCEPTION 'driver advances are not available to this user' USING ERRCODE = '42501';
  END IF;
  IF NOT app.can_manage_driver_advances() THEN
    RAISE EXCEPTION 'driver advances are turned off for this company (company_settings.driver_advances_enabled)'
      USING ERRCODE = '55000', HINT = 'driver-advances-off';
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
