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

DROP POLICY IF EXISTS tacho_subjects_office ON public.tacho_subjects;
CREATE POLICY tacho_subjects_office ON public.tacho_subjects FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
DROP POLICY IF EXISTS tacho_imports_office ON public.tacho_imports;
CREATE POLICY tacho_imports_office ON public.tacho_imports FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
DROP POLICY IF EXISTS tacho_daily_records_office ON public.tacho_daily_records;
CREATE POLICY tacho_daily_records_office ON public.tacho_daily_records FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));

DROP POLICY IF EXISTS tacho_source_bindings_office ON public.tacho_source_bindings;
CREATE POLICY tacho_source_bindings_office ON public.tacho_source_bindings FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
DROP POLICY IF EXISTS tacho_sync_runs_office ON public.tacho_sync_runs;
CREATE POLICY tacho_sync_runs_office ON public.tacho_sync_runs FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
DROP POLICY IF EXISTS tacho_live_snapshots_office ON public.tacho_live_snapshots;
CREATE POLICY tacho_live_snapshots_office ON public.tacho_live_snapshots FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
DROP POLICY IF EXISTS tacho_snapshot_history_office ON public.tacho_snapshot_history;
CREATE POLICY tacho_snapshot_history_office ON public.tacho_snapshot_history FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));

DROP POLICY IF EXISTS tacho_compliance_findings_office ON public.tacho_compliance_findings;
CREATE POLICY tacho_compliance_findings_office ON public.tacho_compliance_findings FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
DROP POLICY IF EXISTS tacho_exception_evidence_office ON public.tacho_exception_evidence;
CREATE POLICY tacho_exception_evidence_office ON public.tacho_exception_evidence FOR SELECT TO authenticated
    USING (company_id = (SELECT app.tacho_readable_company()));
