-- Tachograph downloads that do not add up: an import is 'damaged' (with the part that is) and
-- keeps the days read whole; a day names the vehicles it was spent with. The save takes both, and
-- a day as the text of its row, which the application writes in one pass.

ALTER TABLE public.tacho_imports DROP CONSTRAINT IF EXISTS tacho_imports_parse_status_check;
ALTER TABLE public.tacho_imports ADD CONSTRAINT tacho_imports_parse_status_check
    CHECK (parse_status IN ('parsed', 'partial', 'damaged'));
ALTER TABLE public.tacho_imports ADD COLUMN IF NOT EXISTS damaged_part text
    CHECK (damaged_part IN ('block_chain', 'identification', 'driver_activity', 'vehicles_used', 'vu_transfer'));
ALTER TABLE public.tacho_imports DROP CONSTRAINT IF EXISTS tacho_imports_damage_status;
ALTER TABLE public.tacho_imports ADD CONSTRAINT tacho_imports_damage_status
    CHECK ((damaged_part IS NULL) = (parse_status <> 'damaged'));

ALTER TABLE public.tacho_daily_records ADD COLUMN IF NOT EXISTS vehicle_registrations text[] NOT NULL DEFAULT '{}';

-- Saves one parsed download in one transaction: its subject, the import row, the days and the
-- vehicles. A download whose content the company already holds answers that import's id with
-- created false and writes nothing. The file must already stand at
-- "<company>/<content hash>/<safe name>" in tacho-files.
--
-- A download whose structure did not add up names the damaged part in "damaged_part": it is
-- saved as 'damaged' with the days that were read whole, never as 'parsed'. A day comes as its
-- object or as the text of it, its activities as their array or the text of it, its vehicles as
-- the registrations it was spent with.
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
  damaged text;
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
  -- The application sends each day as the text of its row.
  IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_daily_records) x WHERE jsonb_typeof(x) = 'string') THEN
    p_daily_records := (SELECT jsonb_agg(CASE jsonb_typeof(e.x) WHEN 'string' THEN (e.x #>> '{}')::jsonb ELSE e.x END
                                         ORDER BY e.n)
                        FROM jsonb_array_elements(p_daily_records) WITH ORDINALITY AS e(x, n));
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
  damaged := app.tacho_text(p_import -> 'damaged_part', 'damaged part', 40, false);
  IF damaged IS NOT NULL AND damaged NOT IN ('block_chain', 'identification', 'driver_activity', 'vehicles_used',
                                             'vu_transfer') THEN
    RAISE EXCEPTION 'Tachograph import has an invalid damaged part' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM jsonb_array_elements(p_daily_records) d
             WHERE jsonb_typeof(d) <> 'object'
                OR coalesce(jsonb_typeof(d -> 'activities'), 'null') NOT IN ('array', 'string', 'null')
                OR coalesce(jsonb_typeof(d -> 'vehicle_registrations'), 'null') NOT IN ('array', 'null')) THEN
    RAISE EXCEPTION 'Tachograph days must be objects with lists of activities and vehicles' USING ERRCODE = '22023';
  END IF;

  subject := app.resolve_tacho_subject(company, card_number, display,
      app.tacho_text(p_import -> 'driver_country_code', 'country', 8, false), 'ddd');

  INSERT INTO public.tacho_imports (company_id, subject_id, worker_id, truck_id, file_name, driver_card_number,
      driver_first_name, driver_last_name, driver_country_code, card_valid_from, card_valid_to, imported_at,
      source_type, storage_path, content_sha256, byte_size, parser_version, coverage_start, coverage_end, parse_status,
      damaged_part)
  VALUES (company, subject.id, subject.worker_id, subject.truck_id,
      app.tacho_text(p_import -> 'file_name', 'file name', 255, true), card_number, first_name, last_name,
      app.tacho_text(p_import -> 'driver_country_code', 'country', 8, false),
      (p_import ->> 'card_valid_from')::timestamptz, (p_import ->> 'card_valid_to')::timestamptz,
      coalesce((p_import ->> 'imported_at')::timestamptz, app.now()), 'ddd', path, content_hash,
      (p_import ->> 'byte_size')::bigint,
      app.tacho_text(p_import -> 'parser_version', 'parser version', 40, true),
      (SELECT min((d ->> 'record_date')::date) FROM jsonb_array_elements(p_daily_records) d),
      (SELECT max((d ->> 'record_date')::date) FROM jsonb_array_elements(p_daily_records) d),
      CASE WHEN damaged IS NOT NULL THEN 'damaged' WHEN day_count = 0 THEN 'partial' ELSE 'parsed' END, damaged)
  ON CONFLICT ON CONSTRAINT tacho_imports_content_unique DO NOTHING
  RETURNING id INTO new_id;
  IF new_id IS NULL THEN
    -- Another save of the same content won the race.
    SELECT i.id INTO existing FROM public.tacho_imports i WHERE i.company_id = company AND i.content_sha256 = content_hash;
    RETURN jsonb_build_object('import_id', existing, 'created', false);
  END IF;

  INSERT INTO public.tacho_daily_records (company_id, subject_id, import_id, record_date, total_driving_minutes,
      total_rest_minutes, total_work_minutes, total_availability_minutes, distance_km, distance_coverage_status,
      start_odometer, end_odometer, activities, vehicle_registrations, source_type, source_priority, quality_score,
      coverage_status, parser_version, source_updated_at)
  SELECT company, subject.id, new_id, (d ->> 'record_date')::date,
      coalesce((d ->> 'total_driving_minutes')::integer, 0), coalesce((d ->> 'total_rest_minutes')::integer, 0),
      coalesce((d ->> 'total_work_minutes')::integer, 0), coalesce((d ->> 'total_availability_minutes')::integer, 0),
      (d ->> 'distance_km')::double precision,
      CASE WHEN (d ->> 'distance_km')::double precision >= 0
                AND (d ->> 'distance_km')::double precision < 'Infinity'::double precision
           THEN 'complete' ELSE 'missing' END,
      (d ->> 'start_odometer')::bigint, (d ->> 'end_odometer')::bigint,
      a.activities,
      coalesce(ARRAY(SELECT app.tacho_text(v, 'vehicle registration', 40, true)
                     FROM jsonb_array_elements(coalesce(d -> 'vehicle_registrations', '[]'::jsonb)) v), '{}'),
      'ddd', 100, 1.0, 'complete', p_import ->> 'parser_version', app.now()
  FROM jsonb_array_elements(p_daily_records) d
  CROSS JOIN LATERAL (SELECT CASE jsonb_typeof(d -> 'activities')
                               WHEN 'array' THEN d -> 'activities'
                               WHEN 'string' THEN (d ->> 'activities')::jsonb
                               ELSE '[]'::jsonb END AS activities) a;
  IF EXISTS (SELECT 1 FROM public.tacho_daily_records r
             WHERE r.import_id = new_id AND jsonb_typeof(r.activities) <> 'array') THEN
    RAISE EXCEPTION 'Tachograph day activities must be a list' USING ERRCODE = '22023';
  END IF;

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
