-- Tachograph identities tied to the company's workers and trucks. Each procedure changes an import
-- and its subject together, for owners and admins of the caller's company only (42501), and only
-- with a worker or truck of that company; an unknown import or subject is P0002. A truck link
-- clears the worker link of the import and its subject, since a vehicle unit's days are no
-- driver's.

CREATE OR REPLACE FUNCTION app.tacho_import_of_caller(p_import_id uuid, company uuid) RETURNS public.tacho_imports
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  found public.tacho_imports;
BEGIN
  SELECT * INTO found FROM public.tacho_imports i WHERE i.id = p_import_id AND i.company_id = company;
  IF found.id IS NULL THEN
    RAISE EXCEPTION 'Tachograph import not found' USING ERRCODE = 'P0002';
  END IF;
  RETURN found;
END
$$;
REVOKE ALL ON FUNCTION app.tacho_import_of_caller(uuid, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.require_tacho_worker(p_worker_id uuid, company uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  IF p_worker_id IS NULL OR NOT EXISTS (SELECT 1 FROM public.workers w WHERE w.id = p_worker_id AND w.company_id = company) THEN
    RAISE EXCEPTION 'Worker not found' USING ERRCODE = 'P0002';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.require_tacho_worker(uuid, uuid) FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.link_tacho_import_worker(p_import_id uuid, p_worker_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  found public.tacho_imports := app.tacho_import_of_caller(p_import_id, company);
BEGIN
  PERFORM app.require_tacho_worker(p_worker_id, company);
  UPDATE public.tacho_imports SET worker_id = p_worker_id WHERE id = found.id;
  UPDATE public.tacho_subjects SET worker_id = p_worker_id WHERE id = found.subject_id AND company_id = company;
END
$$;

CREATE OR REPLACE FUNCTION public.unlink_tacho_import_worker(p_import_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  found public.tacho_imports := app.tacho_import_of_caller(p_import_id, company);
BEGIN
  UPDATE public.tacho_imports SET worker_id = NULL WHERE id = found.id;
  UPDATE public.tacho_subjects SET worker_id = NULL WHERE id = found.subject_id AND company_id = company;
END
$$;

-- A subject's link reaches every import saved under it.
CREATE OR REPLACE FUNCTION public.link_tacho_subject_worker(p_subject_id uuid, p_worker_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
BEGIN
  PERFORM app.require_tacho_worker(p_worker_id, company);
  UPDATE public.tacho_subjects SET worker_id = p_worker_id WHERE id = p_subject_id AND company_id = company;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Tachograph subject not found' USING ERRCODE = 'P0002';
  END IF;
  UPDATE public.tacho_imports SET worker_id = p_worker_id WHERE subject_id = p_subject_id AND company_id = company;
END
$$;

CREATE OR REPLACE FUNCTION public.unlink_tacho_subject_worker(p_subject_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
BEGIN
  UPDATE public.tacho_subjects SET worker_id = NULL WHERE id = p_subject_id AND company_id = company;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Tachograph subject not found' USING ERRCODE = 'P0002';
  END IF;
  UPDATE public.tacho_imports SET worker_id = NULL WHERE subject_id = p_subject_id AND company_id = company;
END
$$;

CREATE OR REPLACE FUNCTION public.link_tacho_import_truck(p_import_id uuid, p_truck_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  found public.tacho_imports := app.tacho_import_of_caller(p_import_id, company);
BEGIN
  IF p_truck_id IS NULL OR NOT EXISTS (SELECT 1 FROM public.trucks t WHERE t.id = p_truck_id AND t.company_id = company
                                       AND lower(coalesce(t.vehicle_type, '')) <> 'trailer') THEN
    RAISE EXCEPTION 'Truck not found' USING ERRCODE = 'P0002';
  END IF;
  UPDATE public.tacho_imports SET truck_id = p_truck_id, worker_id = NULL WHERE id = found.id;
  UPDATE public.tacho_subjects SET truck_id = p_truck_id, worker_id = NULL WHERE id = found.subject_id AND company_id = company;
END
$$;

CREATE OR REPLACE FUNCTION public.unlink_tacho_import_truck(p_import_id uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  found public.tacho_imports := app.tacho_import_of_caller(p_import_id, company);
BEGIN
  UPDATE public.tacho_imports SET truck_id = NULL WHERE id = found.id;
  UPDATE public.tacho_subjects SET truck_id = NULL WHERE id = found.subject_id AND company_id = company;
END
$$;

REVOKE ALL ON FUNCTION public.link_tacho_import_worker(uuid, uuid), public.unlink_tacho_import_worker(uuid),
    public.link_tacho_subject_worker(uuid, uuid), public.unlink_tacho_subject_worker(uuid),
    public.link_tacho_import_truck(uuid, uuid), public.unlink_tacho_import_truck(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.link_tacho_import_worker(uuid, uuid), public.unlink_tacho_import_worker(uuid),
    public.link_tacho_subject_worker(uuid, uuid), public.unlink_tacho_subject_worker(uuid),
    public.link_tacho_import_truck(uuid, uuid), public.unlink_tacho_import_truck(uuid) TO authenticated;
