-- A company keeps at most max-recurring-schedules schedules, a server setting
-- (app.max_recurring_schedules, set by the server in every transaction; 1000 without it). One more
-- is refused with 22023; editing, pausing or removing a schedule is never refused.
CREATE OR REPLACE FUNCTION app.max_recurring_schedules() RETURNS integer
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(nullif(current_setting('app.max_recurring_schedules', true), '')::integer, 1000)
$$;
REVOKE ALL ON FUNCTION app.max_recurring_schedules() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.max_recurring_schedules() TO authenticated, service_role;

CREATE OR REPLACE FUNCTION app.limit_recurring_schedules() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  -- Saves of one company wait for each other here, so two at once cannot pass the limit together.
  PERFORM pg_advisory_xact_lock(hashtextextended('recurring_invoices:' || NEW.company_id::text, 0));
  IF (SELECT count(*) FROM public.recurring_invoices r WHERE r.company_id = NEW.company_id)
     >= app.max_recurring_schedules() THEN
    RAISE EXCEPTION 'A company keeps at most % recurring schedules', app.max_recurring_schedules()
      USING ERRCODE = '22023';
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.limit_recurring_schedules() FROM PUBLIC;
DROP TRIGGER IF EXISTS recurring_invoices_limit ON public.recurring_invoices;
CREATE TRIGGER recurring_invoices_limit BEFORE INSERT ON public.recurring_invoices
    FOR EACH ROW EXECUTE FUNCTION app.limit_recurring_schedules();
