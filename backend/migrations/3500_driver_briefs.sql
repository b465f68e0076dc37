-- The driver instructions of a work order: the stored pair (Bulgarian and English), when it was
-- made and from which revision of the work order. Recording a pair must not move the work
-- order's own updated_at: a pair counts as outdated when updated_at is later than the revision it
-- was made from, so a recording that moved it would make every new pair outdated at once.

-- Keeps updated_at of a trips row when the procedure below asked for it and the update changes
-- nothing but the driver-brief columns. Named to run after trips_touch (triggers of one event run
-- in name order), which stamps now() on every update that leaves updated_at as it was.
CREATE OR REPLACE FUNCTION app.keep_trip_updated_at_for_briefs() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  brief_columns text[] := ARRAY['driver_brief_bg_url', 'driver_brief_en_url', 'driver_brief_generated_at',
                                'driver_brief_source_updated_at', 'updated_at', 'last_modified_by'];
BEGIN
  IF coalesce(current_setting('app.recording_driver_briefs', true), '') = 'on'
     AND (to_jsonb(NEW) - brief_columns) = (to_jsonb(OLD) - brief_columns) THEN
    NEW.updated_at := OLD.updated_at;
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS trips_zz_keep_updated_at_for_briefs ON public.trips;
CREATE TRIGGER trips_zz_keep_updated_at_for_briefs BEFORE UPDATE ON public.trips
    FOR EACH ROW EXECUTE FUNCTION app.keep_trip_updated_at_for_briefs();

-- Records the pair on a work order of the caller's company (the trips policy decides which rows
-- the caller sees) and returns the row; no row when the work order is not visible.
CREATE OR REPLACE FUNCTION public.record_driver_briefs(p_trip_id uuid, p_bg_url text, p_en_url text,
                                                       p_generated_at timestamptz, p_source_updated_at timestamptz)
RETURNS SETOF public.trips
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF coalesce(btrim(p_bg_url), '') = '' OR coalesce(btrim(p_en_url), '') = '' THEN
    RAISE EXCEPTION 'Both driver instruction references are required' USING ERRCODE = '22023';
  END IF;
  PERFORM set_config('app.recording_driver_briefs', 'on', true);
  RETURN QUERY
    UPDATE public.trips
       SET driver_brief_bg_url = p_bg_url,
           driver_brief_en_url = p_en_url,
           driver_brief_generated_at = p_generated_at,
           driver_brief_source_updated_at = p_source_updated_at
     WHERE id = p_trip_id
    RETURNING *;
  PERFORM set_config('app.recording_driver_briefs', 'off', true);
END
$$;
REVOKE ALL ON FUNCTION public.record_driver_briefs(uuid, text, text, timestamptz, timestamptz) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.record_driver_briefs(uuid, text, text, timestamptz, timestamptz) TO authenticated, service_role;
