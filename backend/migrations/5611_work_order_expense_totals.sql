-- The work-order profitability report adds to each of its work orders the operating expenses of
-- the period that name it. It read every expense of the period (a year of a busy company's is tens
-- of thousands of rows) to sum them; this sums them here, per work order and currency, a page of
-- work orders at a time in id order after p_after. The currency is summed as stored: the client
-- converts each sum as it did each row.
CREATE OR REPLACE FUNCTION public.get_work_order_expense_totals(p_company_id uuid, p_first date, p_last date,
    p_after uuid DEFAULT NULL, p_limit integer DEFAULT 2000)
RETURNS TABLE (trip_id uuid, currency text, amount numeric, expenses bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
SET jit = off
AS $$
#variable_conflict use_column
DECLARE
  cap integer := greatest(1, least(coalesce(p_limit, 2000), 5000));
BEGIN
  -- As the expenses' own policy: a driver of the company, or another company's member, is refused.
  PERFORM app.require_finance_member(p_company_id);
  RETURN QUERY
    WITH sums AS (
      SELECT e.trip_id, e.currency, sum(e.amount) AS amount, count(*) AS expenses
      FROM public.expenses e
      WHERE e.company_id = p_company_id
        AND e.expense_date BETWEEN p_first AND p_last
        AND e.trip_id IS NOT NULL
        AND (p_after IS NULL OR e.trip_id > p_after)
      GROUP BY e.trip_id, e.currency
    ), page AS (
      SELECT DISTINCT s.trip_id FROM sums s ORDER BY s.trip_id LIMIT cap
    )
    SELECT s.trip_id, s.currency, s.amount, s.expenses
    FROM sums s JOIN page p ON p.trip_id = s.trip_id
    ORDER BY s.trip_id, s.currency NULLS FIRST;
END
$$;
REVOKE ALL ON FUNCTION public.get_work_order_expense_totals(uuid, date, date, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_work_order_expense_totals(uuid, date, date, uuid, integer)
    TO authenticated, service_role;
