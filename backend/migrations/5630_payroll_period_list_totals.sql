-- The payroll list reads a page of periods at a time, newest start first, of one worker or of all
-- and of one status or of any; its tiles come from the backend's counts and sums over every period
-- of the same choice instead of from every period read into the client.
--
-- The totals run as the caller, so the table's own row filter decides what is counted: the
-- caller's company, for its office roles; a driver or another company counts nothing.

-- One worker's periods in the list's order.
CREATE INDEX IF NOT EXISTS payroll_periods_worker_list_idx
    ON public.payroll_periods (company_id, worker_id, period_start DESC, id DESC);

-- The tiles of the payroll list: how many periods are drafts, approved and paid (of the worker, or
-- of every worker), how many the list shows (of the status too, when one is given), and their net
-- pay (total earnings less deductions) per currency, the currency of the newest period first.
CREATE OR REPLACE FUNCTION public.payroll_period_totals(p_worker_id uuid DEFAULT NULL, p_status text DEFAULT NULL)
RETURNS jsonb
LANGUAGE sql STABLE SECURITY INVOKER
SET search_path = ''
AS $$
  WITH periods AS (
    SELECT p.id, p.period_start, p.status, p.currency, p.total_earnings - p.deductions AS net
    FROM public.payroll_periods p
    WHERE p.company_id = (SELECT app.current_company_id())
      AND (p_worker_id IS NULL OR p.worker_id = p_worker_id)
  ), shown AS (
    SELECT * FROM periods WHERE p_status IS NULL OR status = p_status
  ), currencies AS (
    SELECT s.currency, sum(s.net) AS net, max(s.period_start) AS newest,
           (array_agg(s.id ORDER BY s.period_start DESC, s.id DESC))[1] AS newest_id
    FROM shown s GROUP BY s.currency
  )
  SELECT jsonb_build_object(
    'draft', (SELECT count(*) FROM periods WHERE status = 'draft'),
    'approved', (SELECT count(*) FROM periods WHERE status = 'approved'),
    'paid', (SELECT count(*) FROM periods WHERE status = 'paid'),
    'shown', (SELECT count(*) FROM shown),
    'net', coalesce((SELECT jsonb_agg(jsonb_build_object('currency', c.currency, 'amount', c.net)
                                      ORDER BY c.newest DESC, c.newest_id DESC)
                     FROM currencies c), '[]'::jsonb))
$$;
REVOKE ALL ON FUNCTION public.payroll_period_totals(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.payroll_period_totals(uuid, text) TO authenticated, service_role;
