-- A driver of the company reads the GPS track, the GPS snapshot and the arrival-geofence links
-- only of the work orders they drive, and of the workers' papers only their own, as the document
-- buckets keep the office's files from drivers. The office (owner, admin, member) reads the whole
-- company's as before; writes stay the office's.

-- Whether the caller is the driver of work order `target` of the caller's company (the worker the
-- work order names is the caller's own).
CREATE OR REPLACE FUNCTION app.is_own_driven_trip(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT auth.uid() IS NOT NULL AND EXISTS (
    SELECT 1 FROM public.trips t JOIN public.workers w ON w.id = t.driver_id AND w.company_id = t.company_id
    WHERE t.id = target AND t.company_id = app.current_company_id() AND w.user_id = auth.uid())
$$;
REVOKE ALL ON FUNCTION app.is_own_driven_trip(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_own_driven_trip(uuid) TO authenticated, service_role;

-- Whether worker `target` of the caller's company is the caller.
CREATE OR REPLACE FUNCTION app.is_own_worker(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT auth.uid() IS NOT NULL AND EXISTS (
    SELECT 1 FROM public.workers w WHERE w.id = target AND w.company_id = app.current_company_id() AND w.user_id = auth.uid())
$$;
REVOKE ALL ON FUNCTION app.is_own_worker(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_own_worker(uuid) TO authenticated, service_role;

DROP POLICY IF EXISTS trip_gps_history_read ON public.trip_gps_history;
CREATE POLICY trip_gps_history_read ON public.trip_gps_history FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND ((SELECT app.is_office_member()) OR app.is_own_driven_trip(trip_id)));

DROP POLICY IF EXISTS trip_gps_snapshots_read ON public.trip_gps_snapshots;
CREATE POLICY trip_gps_snapshots_read ON public.trip_gps_snapshots FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND ((SELECT app.is_office_member()) OR app.is_own_driven_trip(trip_id)));

DROP POLICY IF EXISTS trip_geofence_links_read ON public.trip_geofence_links;
CREATE POLICY trip_geofence_links_read ON public.trip_geofence_links FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND ((SELECT app.is_office_member()) OR app.is_own_driven_trip(trip_id)));

-- The office keeps every worker's papers; a driver reads their own rows and writes none (their
-- files lie in a bucket closed to drivers).
DROP POLICY IF EXISTS worker_documents_company ON public.worker_documents;
CREATE POLICY worker_documents_company ON public.worker_documents FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_member()))
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND (SELECT app.is_office_member())
                AND app.is_company_worker(worker_id));
DROP POLICY IF EXISTS worker_documents_own_read ON public.worker_documents;
CREATE POLICY worker_documents_own_read ON public.worker_documents FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.is_own_worker(worker_id));
