-- References between company rows stay inside the caller's company. A foreign key alone checks
-- that the target exists in any company: a member could point a truck at another company's
-- trailer, and the answer (a foreign-key error or success) would tell whether that id exists.
-- The write checks below admit only targets that belong to the caller's company, as the
-- maintenance tables already do for their truck.

CREATE OR REPLACE FUNCTION app.is_company_worker(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.workers w WHERE w.id = target AND w.company_id = app.current_company_id())
$$;

CREATE OR REPLACE FUNCTION app.is_company_user(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.company_members m
                 WHERE m.user_id = target AND m.company_id = app.current_company_id())
$$;

CREATE OR REPLACE FUNCTION app.is_company_maintenance_schedule(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.maintenance_schedules s
                 WHERE s.id = target AND s.company_id = app.current_company_id())
$$;

REVOKE ALL ON FUNCTION app.is_company_worker(uuid), app.is_company_user(uuid),
    app.is_company_maintenance_schedule(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_worker(uuid), app.is_company_user(uuid),
    app.is_company_maintenance_schedule(uuid) TO authenticated, service_role;

DROP POLICY IF EXISTS trucks_company ON public.trucks;
CREATE POLICY trucks_company ON public.trucks FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id())
                AND (trailer_id IS NULL OR app.is_company_truck(trailer_id))
                AND (truck_id IS NULL OR app.is_company_truck(truck_id))
                AND (worker_id IS NULL OR app.is_company_worker(worker_id)));

DROP POLICY IF EXISTS workers_company ON public.workers;
CREATE POLICY workers_company ON public.workers FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id())
                AND (truck_id IS NULL OR app.is_company_truck(truck_id))
                AND (user_id IS NULL OR app.is_company_user(user_id)));

DROP POLICY IF EXISTS maintenance_records_company ON public.maintenance_records;
CREATE POLICY maintenance_records_company ON public.maintenance_records FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_company_truck(truck_id)
                AND (schedule_id IS NULL OR app.is_company_maintenance_schedule(schedule_id)));
