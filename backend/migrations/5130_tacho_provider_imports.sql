-- A GPS provider's days of one tachograph identity are held as one import of that provider and
-- identity, beside the saved downloads: it is listed, opened and deleted like them, and its days
-- are its rows of tacho_daily_records. Such an import has no stored file (storage path '', size 0)
-- and is found again by a content key made of its provider and subject, so that every sync adds
-- to the same import instead of a new one per run.

ALTER TABLE public.tacho_imports DROP CONSTRAINT IF EXISTS tacho_imports_byte_size_check;
ALTER TABLE public.tacho_imports ADD CONSTRAINT tacho_imports_byte_size_check
    CHECK (byte_size > 0 OR (source_type IN ('range_gps', 'advance_gps', 'eurowag') AND byte_size = 0 AND storage_path = ''));

-- The list pages newest first, the imports of one instant by id.
DROP INDEX IF EXISTS public.tacho_imports_list_idx;
CREATE INDEX IF NOT EXISTS tacho_imports_page_idx ON public.tacho_imports (company_id, imported_at DESC, id);

-- The import of one provider's days of one subject: found by its key or created, then given the
-- subject's current links, the driver's name as the provider reports it and the time of the sync.
CREATE OR REPLACE FUNCTION app.tacho_provider_import(p_company_id uuid, p_subject_id uuid, p_provider text,
    p_first_name text, p_last_name text, p_synced_at timestamptz) RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  subject public.tacho_subjects;
  key text;
  first_name text := nullif(btrim(p_first_name), '');
  last_name text := nullif(btrim(p_last_name), '');
  found_id uuid;
BEGIN
  IF p_provider IS NULL OR p_provider NOT IN ('range_gps', 'advance_gps', 'eurowag') THEN
    RAISE EXCEPTION 'Unknown tachograph provider' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO subject FROM public.tacho_subjects s WHERE s.company_id = p_company_id AND s.id = p_subject_id;
  IF subject.id IS NULL THEN
    RAISE EXCEPTION 'Tachograph identity not found' USING ERRCODE = 'P0002';
  END IF;
  -- Without a reported name, the identity's own name when it has one.
  IF first_name IS NULL AND subject.display_name IS DISTINCT FROM subject.driver_card_number
     AND subject.display_name IS DISTINCT FROM subject.vehicle_registration AND btrim(subject.display_name) <> '' THEN
    first_name := split_part(btrim(subject.display_name), ' ', 1);
    last_name := nullif(btrim(substr(btrim(subject.display_name), length(first_name) + 1)), '');
  END IF;
  key := encode(sha256(convert_to('provider-days:' || p_provider || ':' || subject.id::text, 'UTF8')), 'hex');
  INSERT INTO public.tacho_imports AS i (company_id, subject_id, worker_id, truck_id, file_name, driver_card_number,
      driver_first_name, driver_last_name, driver_country_code, imported_at, source_type, storage_path,
      content_sha256, byte_size, parser_version, parse_status)
  VALUES (p_company_id, subject.id, subject.worker_id, subject.truck_id,
      CASE p_provider WHEN 'range_gps' THEN 'RangeGPS API' WHEN 'advance_gps' THEN 'AdvanceGPS API' ELSE 'Eurowag API' END,
      CASE WHEN subject.subject_type = 'vehicle' THEN 'VU_' || subject.vehicle_registration ELSE subject.driver_card_number END,
      first_name, last_name, subject.country_code, p_synced_at, p_provider, '',
      key, 0, p_provider || '_days', 'partial')
  ON CONFLICT ON CONSTRAINT tacho_imports_content_unique DO UPDATE
      SET imported_at = greatest(i.imported_at, excluded.imported_at),
          driver_first_name = coalesce(excluded.driver_first_name, i.driver_first_name),
          driver_last_name = CASE WHEN excluded.driver_first_name IS NULL THEN i.driver_last_name
                                  ELSE excluded.driver_last_name END,
          worker_id = excluded.worker_id, truck_id = excluded.truck_id
  RETURNING i.id INTO found_id;
  RETURN found_id;
END
$$;
REVOKE ALL ON FUNCTION app.tacho_provider_import(uuid, uuid, text, text, text, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.tacho_provider_import(uuid, uuid, text, text, text, timestamptz) TO service_role;

-- An import's coverage and status from the days it holds.
CREATE OR REPLACE FUNCTION app.refresh_tacho_import_coverage(p_import_id uuid) RETURNS void
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  UPDATE public.tacho_imports i
  SET coverage_start = d.first_day, coverage_end = d.last_day,
      parse_status = CASE WHEN d.first_day IS NULL THEN 'partial' ELSE 'parsed' END
  FROM (SELECT min(r.record_date) AS first_day, max(r.record_date) AS last_day
        FROM public.tacho_daily_records r WHERE r.import_id = p_import_id) d
  WHERE i.id = p_import_id
$$;
REVOKE ALL ON FUNCTION app.refresh_tacho_import_coverage(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.refresh_tacho_import_coverage(uuid) TO service_role;

-- Stores a provider's days of one subject under its provider import: each day replaces that
-- provider's earlier record of the subject and day. Days are objects {day, driving, rest, work,
-- availability} (minutes, each within a day). Totals without intervals are never a complete day
-- (coverage "partial"), and rank below a download's days. Answers the days written.
CREATE OR REPLACE FUNCTION app.store_tacho_provider_days(p_company_id uuid, p_subject_id uuid, p_provider text,
    p_first_name text, p_last_name text, p_days jsonb, p_synced_at timestamptz) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  provider_import uuid;
  written integer;
BEGIN
  IF p_days IS NULL OR jsonb_typeof(p_days) <> 'array' OR jsonb_array_length(p_days) = 0 THEN
    RETURN 0;
  END IF;
  IF jsonb_array_length(p_days) > 1000 THEN
    RAISE EXCEPTION 'Too many provider days' USING ERRCODE = '22023';
  END IF;
  provider_import := app.tacho_provider_import(p_company_id, p_subject_id, p_provider, p_first_name, p_last_name, p_synced_at);
  DELETE FROM public.tacho_daily_records r
  USING jsonb_to_recordset(p_days) AS d(day date)
  WHERE r.company_id = p_company_id AND r.subject_id = p_subject_id AND r.source_type = p_provider
    AND (r.import_id IS NULL OR r.import_id = provider_import) AND r.record_date = d.day;
  INSERT INTO public.tacho_daily_records (company_id, subject_id, import_id, record_date, total_driving_minutes,
      total_rest_minutes, total_work_minutes, total_availability_minutes, source_type, source_priority,
      coverage_status, parser_version, source_updated_at)
  SELECT DISTINCT ON (d.day) p_company_id, p_subject_id, provider_import, d.day, coalesce(d.driving, 0), coalesce(d.rest, 0),
      coalesce(d.work, 0), coalesce(d.availability, 0), p_provider, 50, 'partial', p_provider || '_days', p_synced_at
  FROM jsonb_to_recordset(p_days) AS d(day date, driving integer, rest integer, work integer, availability integer)
  WHERE d.day IS NOT NULL
  ORDER BY d.day;
  GET DIAGNOSTICS written = ROW_COUNT;
  PERFORM app.refresh_tacho_import_coverage(provider_import);
  RETURN written;
END
$$;
REVOKE ALL ON FUNCTION app.store_tacho_provider_days(uuid, uuid, text, text, text, jsonb, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.store_tacho_provider_days(uuid, uuid, text, text, text, jsonb, timestamptz) TO service_role;

-- Provider days stored without an import (of one company, or of all when none is given) join
-- their provider import. Answers the days adopted.
CREATE OR REPLACE FUNCTION app.adopt_unheld_tacho_provider_days(p_company_id uuid DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  source record;
  provider_import uuid;
  moved integer;
  total integer := 0;
BEGIN
  FOR source IN
    SELECT r.company_id, r.subject_id, r.source_type, max(r.source_updated_at) AS synced_at
    FROM public.tacho_daily_records r
    WHERE r.import_id IS NULL AND r.subject_id IS NOT NULL AND r.source_type IN ('range_gps', 'advance_gps', 'eurowag')
      AND (p_company_id IS NULL OR r.company_id = p_company_id)
    GROUP BY r.company_id, r.subject_id, r.source_type
  LOOP
    provider_import := app.tacho_provider_import(source.company_id, source.subject_id, source.source_type, NULL, NULL,
                                                 source.synced_at);
    UPDATE public.tacho_daily_records r SET import_id = provider_import
    WHERE r.company_id = source.company_id AND r.subject_id = source.subject_id AND r.source_type = source.source_type
      AND r.import_id IS NULL;
    GET DIAGNOSTICS moved = ROW_COUNT;
    total := total + moved;
    PERFORM app.refresh_tacho_import_coverage(provider_import);
  END LOOP;
  RETURN total;
END
$$;
REVOKE ALL ON FUNCTION app.adopt_unheld_tacho_provider_days(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.adopt_unheld_tacho_provider_days(uuid) TO service_role;

SELECT app.adopt_unheld_tacho_provider_days();
