-- The fleet register: vehicle documents, the company document storage checks, the history of
-- driver assignments, and the vehicle saves that must happen whole or not at all (a new vehicle
-- with its trailer, driver and default service plan; a driver and trailer change).

-- --- vehicle documents ---------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS public.truck_documents (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    document_type text NOT NULL
        CONSTRAINT truck_documents_type_check CHECK (document_type IN ('insurance', 'technical_inspection', 'custom')),
    custom_type_name text,
    title text NOT NULL,
    expiration_date date,
    notes text,
    file_url text,
    file_name text,
    file_type text,
    file_size bigint,
    reminder_days_before integer NOT NULL DEFAULT 30,
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS truck_documents_truck_idx ON public.truck_documents (company_id, truck_id, expiration_date);

SELECT app.install_row_triggers('public.truck_documents');
ALTER TABLE public.truck_documents ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS truck_documents_company ON public.truck_documents;
CREATE POLICY truck_documents_company ON public.truck_documents FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id = (SELECT app.current_company_id()) AND app.is_company_truck(truck_id));
GRANT SELECT, INSERT, UPDATE, DELETE ON public.truck_documents TO authenticated;
SELECT realtime.publish('public.truck_documents');

-- --- company document storage ----------------------------------------------------------------

-- Whether (bucket, path) names an object in the caller's company folder of a company document
-- bucket: the given company must be the caller's, the path's first segment that company, and no
-- segment empty, "." or "..", nor any backslash or control character in it. The storage
-- policies of 0200 stay the access check of the objects themselves.
CREATE OR REPLACE FUNCTION app.company_document_path_allowed(p_bucket text, p_path text, p_company_id uuid)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT p_bucket IS NOT NULL AND p_path IS NOT NULL AND p_company_id IS NOT NULL
     AND p_company_id = app.current_company_id()
     AND p_bucket IN ('invoice_files', 'invoices', 'truck_documents', 'worker-documents', 'work_order_documents',
                      'cmr_photos', 'driver_documents', 'payroll_files', 'recurring_invoice_templates',
                      'tacho-files', 'invoice_custom_attachments', 'trip_custom_attachments')
     AND p_path !~ '[\\[:cntrl:]]'
     AND split_part(p_path, '/', 1) = p_company_id::text
     AND NOT EXISTS (SELECT 1 FROM unnest(string_to_array(p_path, '/')) AS segment
                     WHERE segment IN ('', '.', '..'))
$$;
REVOKE ALL ON FUNCTION app.company_document_path_allowed(text, text, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.company_document_path_allowed(text, text, uuid) TO authenticated, service_role;

-- Exactly true when the caller may read, insert or delete the object; false otherwise.
CREATE OR REPLACE FUNCTION public.authorize_company_document(p_bucket text, p_path text, p_operation text,
                                                             p_company_id uuid)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(p_operation IN ('read', 'insert', 'delete')
                  AND app.company_document_path_allowed(p_bucket, p_path, p_company_id), false)
$$;
REVOKE ALL ON FUNCTION public.authorize_company_document(text, text, text, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.authorize_company_document(text, text, text, uuid) TO authenticated, service_role;

-- Confirms an upload into the caller's company folder: exactly true when the path lies there.
CREATE OR REPLACE FUNCTION public.register_company_document_upload(p_bucket text, p_path text, p_company_id uuid)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(app.company_document_path_allowed(p_bucket, p_path, p_company_id), false)
$$;
REVOKE ALL ON FUNCTION public.register_company_document_upload(text, text, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.register_company_document_upload(text, text, uuid) TO authenticated, service_role;

-- --- trailer links ----------------------------------------------------------------------------

-- A trailer hangs on one truck at a time: whenever a vehicle's trailer_id changes, the trailer is
-- taken off every other vehicle of the company, its truck_id follows, and the trailer left behind
-- is freed. Runs inside the writing statement, so a save never leaves half a move. Pairs stored
-- before this rule stay as they are until one of them is saved.
CREATE OR REPLACE FUNCTION app.follow_trailer_link() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.trailer_id IS NOT DISTINCT FROM OLD.trailer_id THEN
    RETURN NULL;
  END IF;
  IF NEW.trailer_id IS NOT NULL THEN
    IF NEW.trailer_id = NEW.id THEN
      RAISE EXCEPTION 'A vehicle cannot be its own trailer' USING ERRCODE = '23514';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.trucks t WHERE t.id = NEW.trailer_id AND t.company_id = NEW.company_id) THEN
      RAISE EXCEPTION 'Trailer not found in the company' USING ERRCODE = '23503';
    END IF;
    UPDATE public.trucks SET trailer_id = NULL
      WHERE company_id = NEW.company_id AND trailer_id = NEW.trailer_id AND id <> NEW.id;
    UPDATE public.trucks SET truck_id = NEW.id
      WHERE id = NEW.trailer_id AND truck_id IS DISTINCT FROM NEW.id;
  END IF;
  IF TG_OP = 'UPDATE' AND OLD.trailer_id IS NOT NULL THEN
    UPDATE public.trucks SET truck_id = NULL WHERE id = OLD.trailer_id AND truck_id = NEW.id;
  END IF;
  RETURN NULL;
END
$$;

DROP TRIGGER IF EXISTS trucks_trailer_link ON public.trucks;
CREATE TRIGGER trucks_trailer_link AFTER INSERT OR UPDATE OF trailer_id ON public.trucks
    FOR EACH ROW EXECUTE FUNCTION app.follow_trailer_link();

-- --- driver assignments -----------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS public.worker_truck_assignments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    worker_id uuid NOT NULL REFERENCES public.workers (id) ON DELETE CASCADE,
    truck_id uuid NOT NULL REFERENCES public.trucks (id) ON DELETE CASCADE,
    effective_from timestamptz NOT NULL,
    effective_until timestamptz,
    CONSTRAINT worker_truck_assignments_period_check CHECK (effective_until IS NULL OR effective_until >= effective_from)
);
CREATE INDEX IF NOT EXISTS worker_truck_assignments_worker_idx
    ON public.worker_truck_assignments (company_id, worker_id, effective_from DESC);
CREATE INDEX IF NOT EXISTS worker_truck_assignments_truck_idx
    ON public.worker_truck_assignments (company_id, truck_id, effective_from DESC);

ALTER TABLE public.worker_truck_assignments ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS worker_truck_assignments_company ON public.worker_truck_assignments;
CREATE POLICY worker_truck_assignments_company ON public.worker_truck_assignments FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()));
REVOKE ALL ON public.worker_truck_assignments FROM anon, authenticated;
GRANT SELECT ON public.worker_truck_assignments TO authenticated;
GRANT ALL ON public.worker_truck_assignments TO service_role;

-- Puts a driver on a truck (either may be null: a null worker frees the truck, a null truck takes
-- the worker off whatever truck they drive). Both must be the caller's company's and the truck no
-- trailer. Ends the open assignments of that worker and of that truck, opens one dated row, and
-- keeps trucks.worker_id/worker_name and workers.truck_id (which payroll reads) in step. Runs as
-- its owner because the history is read-only to members; every row it touches is checked
-- against the caller's company first.
CREATE OR REPLACE FUNCTION public.assign_worker_to_truck(p_truck_id uuid, p_worker_id uuid)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  stamp timestamptz := app.now();
  truck_row public.trucks%ROWTYPE;
  worker_row public.workers%ROWTYPE;
BEGIN
  IF company IS NULL THEN
    RAISE EXCEPTION 'Company membership is required' USING ERRCODE = '42501';
  END IF;
  IF p_truck_id IS NULL AND p_worker_id IS NULL THEN
    RAISE EXCEPTION 'A truck or a worker is required' USING ERRCODE = '22023';
  END IF;
  IF p_truck_id IS NOT NULL THEN
    SELECT * INTO truck_row FROM public.trucks t WHERE t.id = p_truck_id AND t.company_id = company FOR UPDATE;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Truck not found' USING ERRCODE = 'P0002';
    END IF;
    IF lower(coalesce(truck_row.vehicle_type, '')) = 'trailer' THEN
      RAISE EXCEPTION 'A driver cannot be assigned to a trailer' USING ERRCODE = '22023';
    END IF;
  END IF;
  IF p_worker_id IS NOT NULL THEN
    SELECT * INTO worker_row FROM public.workers w WHERE w.id = p_worker_id AND w.company_id = company FOR UPDATE;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Worker not found' USING ERRCODE = 'P0002';
    END IF;
  END IF;

  -- Nothing changes when the pair already stands as asked.
  IF p_truck_id IS NOT NULL AND p_worker_id IS NOT NULL
     AND truck_row.worker_id IS NOT DISTINCT FROM p_worker_id
     AND worker_row.truck_id IS NOT DISTINCT FROM p_truck_id
     AND EXISTS (SELECT 1 FROM public.worker_truck_assignments a
                 WHERE a.company_id = company AND a.truck_id = p_truck_id AND a.worker_id = p_worker_id
                   AND a.effective_until IS NULL) THEN
    RETURN;
  END IF;

  UPDATE public.worker_truck_assignments a SET effective_until = greatest(stamp, a.effective_from)
    WHERE a.company_id = company AND a.effective_until IS NULL
      AND (a.truck_id = p_truck_id OR a.worker_id = p_worker_id);
  IF p_truck_id IS NOT NULL AND p_worker_id IS NOT NULL THEN
    INSERT INTO public.worker_truck_assignments (company_id, worker_id, truck_id, effective_from)
      VALUES (company, p_worker_id, p_truck_id, stamp);
  END IF;

  IF p_worker_id IS NOT NULL THEN
    UPDATE public.trucks t SET worker_id = NULL, worker_name = NULL
      WHERE t.company_id = company AND t.worker_id = p_worker_id AND t.id IS DISTINCT FROM p_truck_id;
    UPDATE public.workers w SET truck_id = p_truck_id
      WHERE w.id = p_worker_id AND w.truck_id IS DISTINCT FROM p_truck_id;
  END IF;
  IF p_truck_id IS NOT NULL THEN
    UPDATE public.workers w SET truck_id = NULL
      WHERE w.company_id = company AND w.truck_id = p_truck_id AND w.id IS DISTINCT FROM p_worker_id;
    UPDATE public.trucks t SET worker_id = p_worker_id, worker_name = worker_row.name
      WHERE t.id = p_truck_id;
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.assign_worker_to_truck(uuid, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.assign_worker_to_truck(uuid, uuid) TO authenticated, service_role;

-- --- vehicle saves ----------------------------------------------------------------------------

-- The vehicle columns a form writes, taken from a JSON object; the plate trimmed and required.
CREATE OR REPLACE FUNCTION app.fleet_vehicle_values(p_vehicle jsonb) RETURNS public.trucks
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  result public.trucks;
BEGIN
  IF p_vehicle IS NULL OR jsonb_typeof(p_vehicle) <> 'object' THEN
    RAISE EXCEPTION 'Vehicle values must be an object' USING ERRCODE = '22023';
  END IF;
  result := jsonb_populate_record(NULL::public.trucks, p_vehicle);
  result.plate_number := btrim(result.plate_number);
  IF coalesce(result.plate_number, '') = '' THEN
    RAISE EXCEPTION 'Plate number is required' USING ERRCODE = '23514';
  END IF;
  RETURN result;
END
$$;

-- A new vehicle with its trailer, its driver and, for a truck, the default full service every
-- 25000 km or 180 days, in one transaction. Runs as the caller (row-level security applies).
CREATE OR REPLACE FUNCTION public.create_fleet_vehicle(p_vehicle jsonb)
RETURNS jsonb
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  v public.trucks := app.fleet_vehicle_values(p_vehicle);
  created public.trucks;
  is_truck boolean := lower(coalesce(v.vehicle_type, '')) <> 'trailer';
BEGIN
  INSERT INTO public.trucks (plate_number, make, model, year, vehicle_type, worker_id, worker_name, trailer_id,
                             mileage, emission_class, axle_count, height_cm, length_cm, width_cm,
                             height_above_front_axle_cm, max_axle_load_kg, empty_weight_kg,
                             total_permitted_weight_kg, technically_permitted_weight_kg, vehicle_profile)
  VALUES (v.plate_number, v.make, v.model, v.year, v.vehicle_type,
          CASE WHEN is_truck THEN NULL ELSE v.worker_id END, CASE WHEN is_truck THEN NULL ELSE v.worker_name END,
          v.trailer_id, v.mileage, v.emission_class, v.axle_count, v.height_cm, v.length_cm, v.width_cm,
          v.height_above_front_axle_cm, v.max_axle_load_kg, v.empty_weight_kg, v.total_permitted_weight_kg,
          v.technically_permitted_weight_kg, v.vehicle_profile)
  RETURNING * INTO created;
  IF is_truck AND v.worker_id IS NOT NULL THEN
    PERFORM public.assign_worker_to_truck(created.id, v.worker_id);
  END IF;
  IF is_truck THEN
    INSERT INTO public.maintenance_schedules (truck_id, company_id, maintenance_type, interval_km, interval_days,
                                              is_active)
    VALUES (created.id, created.company_id, 'full_service', 25000, 180, true);
  END IF;
  RETURN (SELECT to_jsonb(t) FROM public.trucks t WHERE t.id = created.id);
END
$$;
REVOKE ALL ON FUNCTION public.create_fleet_vehicle(jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.create_fleet_vehicle(jsonb) TO authenticated, service_role;

-- The form's edit of a vehicle (mileage stays as it is), with the driver change recorded and the
-- trailer moved in the same transaction. Null when the company has no vehicle of that id.
CREATE OR REPLACE FUNCTION public.update_fleet_vehicle(p_truck_id uuid, p_vehicle jsonb)
RETURNS jsonb
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  v public.trucks := app.fleet_vehicle_values(p_vehicle);
  current_row public.trucks;
  is_truck boolean := lower(coalesce(v.vehicle_type, '')) <> 'trailer';
BEGIN
  SELECT * INTO current_row FROM public.trucks t WHERE t.id = p_truck_id FOR UPDATE;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  UPDATE public.trucks t SET
      plate_number = v.plate_number, make = v.make, model = v.model, year = v.year, vehicle_type = v.vehicle_type,
      trailer_id = v.trailer_id, emission_class = v.emission_class, axle_count = v.axle_count,
      height_cm = v.height_cm, length_cm = v.length_cm, width_cm = v.width_cm,
      height_above_front_axle_cm = v.height_above_front_axle_cm, max_axle_load_kg = v.max_axle_load_kg,
      empty_weight_kg = v.empty_weight_kg, total_permitted_weight_kg = v.total_permitted_weight_kg,
      technically_permitted_weight_kg = v.technically_permitted_weight_kg, vehicle_profile = v.vehicle_profile,
      updated_at = now()
    WHERE t.id = p_truck_id;
  IF is_truck THEN
    IF v.worker_id IS DISTINCT FROM current_row.worker_id THEN
      IF v.worker_id IS NULL THEN
        PERFORM public.assign_worker_to_truck(p_truck_id, NULL);
      ELSE
        PERFORM public.assign_worker_to_truck(p_truck_id, v.worker_id);
      END IF;
    END IF;
  ELSE
    UPDATE public.trucks t SET worker_id = v.worker_id, worker_name = v.worker_name WHERE t.id = p_truck_id;
  END IF;
  RETURN (SELECT to_jsonb(t) FROM public.trucks t WHERE t.id = p_truck_id);
END
$$;
REVOKE ALL ON FUNCTION public.update_fleet_vehicle(uuid, jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.update_fleet_vehicle(uuid, jsonb) TO authenticated, service_role;

-- The assignment panel's save: driver and trailer of one truck in one transaction.
CREATE OR REPLACE FUNCTION public.update_truck_connections(p_truck_id uuid, p_trailer_id uuid, p_worker_id uuid)
RETURNS void
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  current_row public.trucks;
BEGIN
  SELECT * INTO current_row FROM public.trucks t WHERE t.id = p_truck_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Truck not found' USING ERRCODE = 'P0002';
  END IF;
  IF p_worker_id IS DISTINCT FROM current_row.worker_id THEN
    PERFORM public.assign_worker_to_truck(p_truck_id, p_worker_id);
  END IF;
  UPDATE public.trucks t SET trailer_id = p_trailer_id, updated_at = now() WHERE t.id = p_truck_id;
END
$$;
REVOKE ALL ON FUNCTION public.update_truck_connections(uuid, uuid, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.update_truck_connections(uuid, uuid, uuid) TO authenticated, service_role;

-- --- expiring documents -----------------------------------------------------------------------

-- The home dashboard's expiring documents, now that truck_documents exists: each source's query is
-- appended to the list as one element (a bare text joined to a text[] is read as an array literal).
CREATE OR REPLACE FUNCTION public.get_expiring_documents(p_company_id uuid, p_days_ahead integer DEFAULT 30)
RETURNS jsonb
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  parts text[] := '{}';
  result jsonb;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  IF app.has_columns('public.truck_documents', ARRAY['id', 'truck_id', 'document_type', 'title', 'expiration_date', 'is_active']) THEN
    parts := array_append(parts, $q$
      SELECT d.id::text AS id, d.document_type::text AS document_type, d.title::text AS title,
             d.expiration_date::timestamptz AS expiration_date, t.id::text AS entity_id,
             t.plate_number::text AS entity_name, 'truck'::text AS entity_type
      FROM public.truck_documents d JOIN public.trucks t ON t.id = d.truck_id
      WHERE t.company_id = $1 AND coalesce(d.is_active, true) AND d.expiration_date IS NOT NULL$q$);
  END IF;
  IF app.has_columns('public.worker_documents', ARRAY['id', 'worker_id', 'document_type', 'title', 'expiration_date']) THEN
    parts := array_append(parts, $q$
      SELECT d.id::text, d.document_type::text, d.title::text, d.expiration_date::timestamptz,
             w.id::text, w.name::text, 'worker'::text
      FROM public.worker_documents d JOIN public.workers w ON w.id = d.worker_id
      WHERE w.company_id = $1 AND d.expiration_date IS NOT NULL$q$);
  END IF;
  IF cardinality(parts) = 0 THEN
    RETURN '[]'::jsonb;
  END IF;
  EXECUTE format($q$
    SELECT coalesce(jsonb_agg(jsonb_build_object(
             'id', x.id, 'document_type', x.document_type, 'title', x.title,
             'expiration_date', x.expiration_date,
             'days_until_expiration', (x.expiration_date AT TIME ZONE 'Europe/Sofia')::date - app.today_sofia(),
             'entity_id', x.entity_id, 'entity_name', x.entity_name, 'entity_type', x.entity_type)
             ORDER BY x.expiration_date, x.id), '[]'::jsonb)
    FROM (%s) AS x (id, document_type, title, expiration_date, entity_id, entity_name, entity_type)
    WHERE (x.expiration_date AT TIME ZONE 'Europe/Sofia')::date <= app.today_sofia() + $2$q$,
    array_to_string(parts, ' UNION ALL '))
  INTO result USING p_company_id, coalesce(p_days_ahead, 30);
  RETURN result;
END
$$;
