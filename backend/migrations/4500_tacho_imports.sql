-- Tachograph downloads: the identities they belong to (subjects: a driver card or a vehicle), each
-- saved download once per content, its days and the vehicles it names, and the effective day of
-- every subject among all the sources that describe it.
--
-- Office members read; drivers read nothing (as with the bucket tacho-files). Nothing is written
-- through the tables: owners and admins save and delete through the procedures below, which take
-- the company from the caller.

-- --- who may act ------------------------------------------------------------------------------

-- The caller's company when the caller is an owner or admin of it; 42501 otherwise.
CREATE OR REPLACE FUNCTION app.require_tacho_manager() RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  me public.company_members := app.caller_membership();
BEGIN
  IF me.id IS NULL OR me.role NOT IN ('owner', 'admin') THEN
    RAISE EXCEPTION 'Only owners and admins can manage tachograph data' USING ERRCODE = '42501';
  END IF;
  RETURN me.company_id;
END
$$;
REVOKE ALL ON FUNCTION app.require_tacho_manager() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_tacho_manager() TO authenticated, service_role;

-- Row filter of the tachograph tables: the caller's company, and the caller no driver.
CREATE OR REPLACE FUNCTION app.reads_tacho_of(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT target = app.current_company_id() AND app.current_member_role() IN ('owner', 'admin', 'member')
$$;
REVOKE ALL ON FUNCTION app.reads_tacho_of(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.reads_tacho_of(uuid) TO authenticated, service_role;

-- --- tables -----------------------------------------------------------------------------------

-- A driver card (by its number) or a vehicle (by its registration). A subject merged into another
-- names it in metadata.mergedInto; new downloads follow that chain.
CREATE TABLE IF NOT EXISTS public.tacho_subjects (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_type text NOT NULL CHECK (subject_type IN ('driver', 'vehicle')),
    display_name text NOT NULL,
    driver_card_number text,
    vehicle_registration text,
    country_code text,
    worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    metadata jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(metadata) = 'object'),
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT tacho_subjects_key CHECK ((subject_type = 'driver' AND driver_card_number IS NOT NULL)
                                         OR (subject_type = 'vehicle' AND vehicle_registration IS NOT NULL)),
    CONSTRAINT tacho_subjects_card_unique UNIQUE (company_id, driver_card_number),
    CONSTRAINT tacho_subjects_registration_unique UNIQUE (company_id, vehicle_registration)
);
CREATE INDEX IF NOT EXISTS tacho_subjects_worker_idx ON public.tacho_subjects (worker_id) WHERE worker_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS tacho_subjects_truck_idx ON public.tacho_subjects (truck_id) WHERE truck_id IS NOT NULL;

CREATE TABLE IF NOT EXISTS public.tacho_imports (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid REFERENCES public.tacho_subjects (id) ON DELETE SET NULL,
    worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    truck_id uuid REFERENCES public.trucks (id) ON DELETE SET NULL,
    file_name text NOT NULL,
    driver_card_number text NOT NULL,
    driver_first_name text,
    driver_last_name text,
    driver_country_code text,
    card_valid_from timestamptz,
    card_valid_to timestamptz,
    imported_at timestamptz NOT NULL,
    source_type text NOT NULL DEFAULT 'ddd',
    storage_path text NOT NULL,
    content_sha256 text NOT NULL CHECK (content_sha256 ~ '^[0-9a-f]{64}$'),
    byte_size bigint NOT NULL CHECK (byte_size > 0),
    parser_version text NOT NULL,
    coverage_start date,
    coverage_end date,
    parse_status text NOT NULL CHECK (parse_status IN ('parsed', 'partial')),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT tacho_imports_content_unique UNIQUE (company_id, content_sha256)
);
-- The list pages by (imported_at, id), newest first.
CREATE INDEX IF NOT EXISTS tacho_imports_list_idx ON public.tacho_imports (company_id, imported_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS tacho_imports_subject_idx ON public.tacho_imports (subject_id);

-- One day of one subject from one source: a saved download (import_id) or a provider's data.
CREATE TABLE IF NOT EXISTS public.tacho_daily_records (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid REFERENCES public.tacho_subjects (id) ON DELETE CASCADE,
    import_id uuid REFERENCES public.tacho_imports (id) ON DELETE CASCADE,
    record_date date NOT NULL,
    total_driving_minutes integer NOT NULL DEFAULT 0 CHECK (total_driving_minutes BETWEEN 0 AND 1440),
    total_rest_minutes integer NOT NULL DEFAULT 0 CHECK (total_rest_minutes BETWEEN 0 AND 1440),
    total_work_minutes integer NOT NULL DEFAULT 0 CHECK (total_work_minutes BETWEEN 0 AND 1440),
    total_availability_minutes integer NOT NULL DEFAULT 0 CHECK (total_availability_minutes BETWEEN 0 AND 1440),
    distance_km double precision,
    distance_coverage_status text NOT NULL DEFAULT 'missing' CHECK (distance_coverage_status IN ('complete', 'missing')),
    start_odometer bigint,
    end_odometer bigint,
    activities jsonb NOT NULL DEFAULT '[]'::jsonb CHECK (jsonb_typeof(activities) = 'array'),
    source_type text NOT NULL,
    source_priority integer NOT NULL,
    quality_score double precision NOT NULL DEFAULT 1.0,
    coverage_status text NOT NULL DEFAULT 'complete',
    parser_version text,
    source_updated_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS tacho_daily_records_subject_day_idx
    ON public.tacho_daily_records (company_id, subject_id, record_date);
CREATE INDEX IF NOT EXISTS tacho_daily_records_import_idx ON public.tacho_daily_records (import_id, record_date);

CREATE TABLE IF NOT EXISTS public.tacho_vehicle_usages (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    import_id uuid NOT NULL REFERENCES public.tacho_imports (id) ON DELETE CASCADE,
    vehicle_registration text NOT NULL,
    vehicle_country text,
    vin text,
    start_time timestamptz,
    end_time timestamptz,
    start_odometer bigint,
    end_odometer bigint,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS tacho_vehicle_usages_import_idx ON public.tacho_vehicle_usages (import_id);

SELECT app.install_row_triggers('public.tacho_subjects', fill_company => false);
SELECT app.install_row_triggers('public.tacho_imports', fill_company => false);
SELECT app.install_row_triggers('public.tacho_daily_records', fill_company => false);

ALTER TABLE public.tacho_subjects ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_imports ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_daily_records ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_vehicle_usages ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS tacho_subjects_office ON public.tacho_subjects;
CREATE POLICY tacho_subjects_office ON public.tacho_subjects FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
DROP POLICY IF EXISTS tacho_imports_office ON public.tacho_imports;
CREATE POLICY tacho_imports_office ON public.tacho_imports FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
DROP POLICY IF EXISTS tacho_daily_records_office ON public.tacho_daily_records;
CREATE POLICY tacho_daily_records_office ON public.tacho_daily_records FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
-- A usage is seen through its import.
DROP POLICY IF EXISTS tacho_vehicle_usages_office ON public.tacho_vehicle_usages;
CREATE POLICY tacho_vehicle_usages_office ON public.tacho_vehicle_usages FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.tacho_imports i WHERE i.id = import_id));

REVOKE ALL ON public.tacho_subjects, public.tacho_imports, public.tacho_daily_records, public.tacho_vehicle_usages
    FROM anon, authenticated;
GRANT SELECT ON public.tacho_subjects, public.tacho_imports, public.tacho_daily_records, public.tacho_vehicle_usages
    TO authenticated;
GRANT ALL ON public.tacho_subjects, public.tacho_imports, public.tacho_daily_records, public.tacho_vehicle_usages
    TO service_role;
SELECT realtime.publish('public.tacho_imports');

-- --- effective days ---------------------------------------------------------------------------

-- Per subject and day the row of the highest source priority, then quality, then the newest.
CREATE OR REPLACE VIEW public.tacho_effective_daily_records WITH (security_invoker = true) AS
SELECT DISTINCT ON (r.company_id, r.subject_id, r.record_date) r.*
FROM public.tacho_daily_records r
WHERE r.subject_id IS NOT NULL
ORDER BY r.company_id, r.subject_id, r.record_date, r.source_priority DESC, r.quality_score DESC,
         r.source_updated_at DESC, r.id;

-- The same choice among the rows that know the day's distance.
CREATE OR REPLACE VIEW public.tacho_effective_distance_records WITH (security_invoker = true) AS
SELECT DISTINCT ON (r.company_id, r.subject_id, r.record_date)
       r.id, r.company_id, r.subject_id, r.import_id, r.record_date, r.distance_km, r.start_odometer,
       r.end_odometer, r.source_type, r.source_priority, r.quality_score, r.source_updated_at
FROM public.tacho_daily_records r
WHERE r.subject_id IS NOT NULL AND r.distance_km IS NOT NULL
ORDER BY r.company_id, r.subject_id, r.record_date, r.source_priority DESC, r.quality_score DESC,
         r.source_updated_at DESC, r.id;

REVOKE ALL ON public.tacho_effective_daily_records, public.tacho_effective_distance_records FROM anon;
GRANT SELECT ON public.tacho_effective_daily_records, public.tacho_effective_distance_records TO authenticated;
GRANT ALL ON public.tacho_effective_daily_records, public.tacho_effective_distance_records TO service_role;

-- --- saving -----------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION app.tacho_text(value jsonb, what text, max_length integer, required boolean)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  IF value IS NULL OR jsonb_typeof(value) = 'null' THEN
    IF required THEN
      RAISE EXCEPTION 'Tachograph import has no %', what USING ERRCODE = '22023';
    END IF;
    RETURN NULL;
  END IF;
  IF jsonb_typeof(value) <> 'string' OR length(value #>> '{}') > max_length
     OR (value #>> '{}') ~ '[[:cntrl:]]' THEN
    RAISE EXCEPTION 'Tachograph import has an invalid %', what USING ERRCODE = '22023';
  END IF;
  RETURN value #>> '{}';
END
$$;
REVOKE ALL ON FUNCTION app.tacho_text(jsonb, text, integer, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.tacho_text(jsonb, text, integer, boolean) TO authenticated, service_role;

-- The subject a download belongs to: found by its key or created, then followed along its merges.
CREATE OR REPLACE FUNCTION app.resolve_tacho_subject(p_company_id uuid, p_card_number text, p_display_name text,
    p_country_code text, p_created_from text) RETURNS public.tacho_subjects
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  vehicle boolean := p_card_number LIKE 'VU\_%';
  registration text := CASE WHEN p_card_number LIKE 'VU\_%' THEN substr(p_card_number, 4) END;
  found public.tacho_subjects;
  visited uuid[] := '{}';
  next_text text;
BEGIN
  IF vehicle THEN
    INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, vehicle_registration, country_code, metadata)
    VALUES (p_company_id, 'vehicle', p_display_name, registration, p_country_code,
            jsonb_build_object('createdFrom', p_created_from))
    ON CONFLICT ON CONSTRAINT tacho_subjects_registration_unique DO NOTHING;
    SELECT * INTO found FROM public.tacho_subjects s
    WHERE s.company_id = p_company_id AND s.vehicle_registration = registration;
  ELSE
    INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, country_code, metadata)
    VALUES (p_company_id, 'driver', p_display_name, p_card_number, p_country_code,
            jsonb_build_object('createdFrom', p_created_from))
    ON CONFLICT ON CONSTRAINT tacho_subjects_card_unique DO NOTHING;
    SELECT * INTO found FROM public.tacho_subjects s
    WHERE s.company_id = p_company_id AND s.driver_card_number = p_card_number;
  END IF;
  LOOP
    IF found.id IS NULL OR found.id = ANY (visited) OR cardinality(visited) >= 10 THEN
      RAISE EXCEPTION 'Invalid tachograph identity merge chain' USING ERRCODE = 'P0001';
    END IF;
    visited := visited || found.id;
    next_text := CASE WHEN jsonb_typeof(found.metadata -> 'mergedInto') = 'string'
                      THEN found.metadata ->> 'mergedInto' END;
    IF next_text IS NULL THEN
      RETURN found;
    END IF;
    IF next_text !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
      RAISE EXCEPTION 'Invalid tachograph identity merge chain' USING ERRCODE = 'P0001';
    END IF;
    SELECT * INTO found FROM public.tacho_subjects s WHERE s.company_id = p_company_id AND s.id = next_text::uuid;
  END LOOP;
END
$$;
REVOKE ALL ON FUNCTION app.resolve_tacho_subject(uuid, text, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.resolve_tacho_subject(uuid, text, text, text, text) TO service_role;

-- Saves one parsed download in one transaction: its subject, the import row, the days and the
-- vehicles. A download whose content the company already holds answers that import's id with
-- created false and writes nothing. The file must already stand at
-- "<company>/<content hash>/<safe file name>" in tacho-files.
CREATE OR REPLACE FUNCTION public.save_tacho_import(p_import jsonb, p_daily_records jsonb, p_vehicle_usages jsonb)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  content_hash text;
  path text;
  safe_name text;
  card_number text;
  first_name text;
  last_name text;
  display text;
  subject public.tacho_subjects;
  existing uuid;
  new_id uuid;
  day_count integer;
  usage_count integer;
BEGIN
  IF p_import IS NULL OR jsonb_typeof(p_import) <> 'object' THEN
    RAISE EXCEPTION 'Tachograph import must be an object' USING ERRCODE = '22023';
  END IF;
  IF p_daily_records IS NULL OR jsonb_typeof(p_daily_records) <> 'array'
     OR p_vehicle_usages IS NULL OR jsonb_typeof(p_vehicle_usages) <> 'array' THEN
    RAISE EXCEPTION 'Tachograph days and vehicles must be arrays' USING ERRCODE = '22023';
  END IF;
  day_count := jsonb_array_length(p_daily_records);
  usage_count := jsonb_array_length(p_vehicle_usages);
  IF day_count > 1000 OR usage_count > 1000 THEN
    RAISE EXCEPTION 'Tachograph import has too many days or vehicles' USING ERRCODE = '22023';
  END IF;

  content_hash := app.tacho_text(p_import -> 'content_sha256', 'content hash', 64, true);
  IF content_hash !~ '^[0-9a-f]{64}$' THEN
    RAISE EXCEPTION 'Tachograph import has an invalid content hash' USING ERRCODE = '22023';
  END IF;
  SELECT i.id INTO existing FROM public.tacho_imports i WHERE i.company_id = company AND i.content_sha256 = content_hash;
  IF existing IS NOT NULL THEN
    RETURN jsonb_build_object('import_id', existing, 'created', false);
  END IF;

  path := app.tacho_text(p_import -> 'storage_path', 'storage path', 400, true);
  safe_name := split_part(path, '/', 3);
  IF NOT app.company_document_path_allowed('tacho-files', path, company)
     OR split_part(path, '/', 2) <> content_hash OR split_part(path, '/', 4) <> ''
     OR safe_name !~ '^[A-Za-z0-9._-]{1,255}$' THEN
    RAISE EXCEPTION 'Tachograph import has an invalid storage path' USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'tacho-files' AND o.name = path) THEN
    RAISE EXCEPTION 'Tachograph file is not stored' USING ERRCODE = '22023';
  END IF;
  card_number := app.tacho_text(p_import -> 'driver_card_number', 'card number', 64, true);
  IF btrim(card_number) = '' OR card_number = 'VU_' THEN
    RAISE EXCEPTION 'Tachograph import has no card number' USING ERRCODE = '22023';
  END IF;
  first_name := app.tacho_text(p_import -> 'driver_first_name', 'first name', 200, false);
  last_name := app.tacho_text(p_import -> 'driver_last_name', 'last name', 200, false);
  display := coalesce(nullif(concat_ws(' ', nullif(first_name, ''), nullif(last_name, '')), ''), card_number);

  subject := app.resolve_tacho_subject(company, card_number, display,
      app.tacho_text(p_import -> 'driver_country_code', 'country', 8, false), 'ddd');

  INSERT INTO public.tacho_imports (company_id, subject_id, worker_id, truck_id, file_name, driver_card_number,
      driver_first_name, driver_last_name, driver_country_code, card_valid_from, card_valid_to, imported_at,
      source_type, storage_path, content_sha256, byte_size, parser_version, coverage_start, coverage_end, parse_status)
  VALUES (company, subject.id, subject.worker_id, subject.truck_id,
      app.tacho_text(p_import -> 'file_name', 'file name', 255, true), card_number, first_name, last_name,
      app.tacho_text(p_import -> 'driver_country_code', 'country', 8, false),
      (p_import ->> 'card_valid_from')::timestamptz, (p_import ->> 'card_valid_to')::timestamptz,
      coalesce((p_import ->> 'imported_at')::timestamptz, app.now()), 'ddd', path, content_hash,
      (p_import ->> 'byte_size')::bigint,
      app.tacho_text(p_import -> 'parser_version', 'parser version', 40, true),
      (SELECT min((d ->> 'record_date')::date) FROM jsonb_array_elements(p_daily_records) d),
      (SELECT max((d ->> 'record_date')::date) FROM jsonb_array_elements(p_daily_records) d),
      CASE WHEN day_count = 0 THEN 'partial' ELSE 'parsed' END)
  ON CONFLICT ON CONSTRAINT tacho_imports_content_unique DO NOTHING
  RETURNING id INTO new_id;
  IF new_id IS NULL THEN
    -- Another save of the same content won the race.
    SELECT i.id INTO existing FROM public.tacho_imports i WHERE i.company_id = company AND i.content_sha256 = content_hash;
    RETURN jsonb_build_object('import_id', existing, 'created', false);
  END IF;

  INSERT INTO public.tacho_daily_records (company_id, subject_id, import_id, record_date, total_driving_minutes,
      total_rest_minutes, total_work_minutes, total_availability_minutes, distance_km, distance_coverage_status,
      start_odometer, end_odometer, activities, source_type, source_priority, quality_score, coverage_status,
      parser_version, source_updated_at)
  SELECT company, subject.id, new_id, (d ->> 'record_date')::date,
      coalesce((d ->> 'total_driving_minutes')::integer, 0), coalesce((d ->> 'total_rest_minutes')::integer, 0),
      coalesce((d ->> 'total_work_minutes')::integer, 0), coalesce((d ->> 'total_availability_minutes')::integer, 0),
      (d ->> 'distance_km')::double precision,
      CASE WHEN (d ->> 'distance_km')::double precision >= 0
                AND (d ->> 'distance_km')::double precision < 'Infinity'::double precision
           THEN 'complete' ELSE 'missing' END,
      (d ->> 'start_odometer')::bigint, (d ->> 'end_odometer')::bigint,
      CASE WHEN jsonb_typeof(d -> 'activities') = 'array' THEN d -> 'activities' ELSE '[]'::jsonb END,
      'ddd', 100, 1.0, 'complete', p_import ->> 'parser_version', app.now()
  FROM jsonb_array_elements(p_daily_records) d;

  INSERT INTO public.tacho_vehicle_usages (import_id, vehicle_registration, vehicle_country, vin, start_time,
      end_time, start_odometer, end_odometer)
  SELECT new_id, app.tacho_text(u -> 'vehicle_registration', 'vehicle registration', 40, true),
      app.tacho_text(u -> 'vehicle_country', 'vehicle country', 8, false),
      app.tacho_text(u -> 'vin', 'VIN', 40, false),
      (u ->> 'start_time')::timestamptz, (u ->> 'end_time')::timestamptz,
      (u ->> 'start_odometer')::bigint, (u ->> 'end_odometer')::bigint
  FROM jsonb_array_elements(p_vehicle_usages) u;

  RETURN jsonb_build_object('import_id', new_id, 'created', true, 'subject_id', subject.id);
END
$$;
REVOKE ALL ON FUNCTION public.save_tacho_import(jsonb, jsonb, jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_tacho_import(jsonb, jsonb, jsonb) TO authenticated;

-- Deletes one import of the caller's company with its days and vehicles; answers the storage
-- path of its file, which the caller removes next. P0002 for an import the company does not hold.
CREATE OR REPLACE FUNCTION public.delete_tacho_import(p_import_id uuid) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  path text;
BEGIN
  DELETE FROM public.tacho_imports i WHERE i.id = p_import_id AND i.company_id = company RETURNING i.storage_path INTO path;
  IF path IS NULL THEN
    RAISE EXCEPTION 'Tachograph import not found' USING ERRCODE = 'P0002';
  END IF;
  RETURN path;
END
$$;
REVOKE ALL ON FUNCTION public.delete_tacho_import(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.delete_tacho_import(uuid) TO authenticated;
