-- The row filter of the tachograph tables asked the caller's company and role once for every row
-- it looked at (app.reads_tacho_of(company_id)), which is most of the time of a read over
-- thousands of days. The same rule now compares each row's company with one value the statement
-- computes once (an InitPlan): the caller's company when the caller is an owner, admin or member
-- of it, NULL otherwise, and NULL matches no row. app.reads_tacho_of stays for the procedures that
-- ask it about one company.

CREATE OR REPLACE FUNCTION app.tacho_readable_company() RETURNS uuid
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT CASE WHEN app.current_member_role() IN ('owner', 'admin', 'member') THEN app.current_company_id() END
$$;
REVOKE ALL ON FUNCTION app.tacho_readable_company() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.tacho_readable_company() TO authenticated, service_role;

-- The office read policy of each table, same name, command and role as before.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['tacho_subjects', 'tacho_imports', 'tacho_daily_records', 'tacho_source_bindings',
                           'tacho_sync_runs', 'tacho_live_snapshots', 'tacho_snapshot_history',
                           'tacho_compliance_findings', 'tacho_exception_evidence'] LOOP
    EXECUTE format('DROP POLICY IF EXISTS %I ON public.%I', t || '_office', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated '
                   'USING (company_id = (SELECT app.tacho_readable_company()))', t || '_office', t);
  END LOOP;
END
$$;
