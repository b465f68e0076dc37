-- The Baumit tariff of a configured company: per plant, destinations with dated base and toll
-- prices in euro cents (null: unknown). Clients read through get_baumit_tariff_catalogue (or
-- SELECT under row-level security) and write only through save_baumit_tariff and
-- import_baumit_tariffs; both take the company from the caller and require the tariff gate.
-- A destination's revision counts its changes, so that a save based on an older read is refused
-- (40001); a name whose key another destination of the plant has is refused (23505).

CREATE TABLE IF NOT EXISTS public.baumit_tariff_destinations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    plant text NOT NULL CHECK (plant IN ('elinPelin', 'yambol')),
    name text NOT NULL CHECK (btrim(name) <> '' AND char_length(name) <= 120),
    name_key text GENERATED ALWAYS AS (app.place_key(name)) STORED,
    revision bigint NOT NULL DEFAULT 1 CHECK (revision > 0),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT baumit_tariff_destinations_key UNIQUE (company_id, plant, name_key)
);

CREATE TABLE IF NOT EXISTS public.baumit_tariff_versions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    destination_id uuid NOT NULL REFERENCES public.baumit_tariff_destinations (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    valid_from date NOT NULL,
    base_cents bigint CHECK (base_cents BETWEEN 0 AND 2147483647),
    toll_cents bigint CHECK (toll_cents BETWEEN 0 AND 2147483647),
    revision bigint NOT NULL DEFAULT 1 CHECK (revision > 0),
    updated_at timestamptz NOT NULL DEFAULT now(),
    modified_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    CONSTRAINT baumit_tariff_versions_day UNIQUE (destination_id, valid_from)
);
CREATE INDEX IF NOT EXISTS baumit_tariff_versions_company_idx ON public.baumit_tariff_versions (company_id);

ALTER TABLE public.baumit_tariff_destinations ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.baumit_tariff_versions ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS baumit_tariff_destinations_office_read ON public.baumit_tariff_destinations;
CREATE POLICY baumit_tariff_destinations_office_read ON public.baumit_tariff_destinations FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));
DROP POLICY IF EXISTS baumit_tariff_versions_office_read ON public.baumit_tariff_versions;
CREATE POLICY baumit_tariff_versions_office_read ON public.baumit_tariff_versions FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));

REVOKE ALL ON public.baumit_tariff_destinations, public.baumit_tariff_versions FROM anon, authenticated;
GRANT SELECT ON public.baumit_tariff_destinations, public.baumit_tariff_versions TO authenticated;
GRANT ALL ON public.baumit_tariff_destinations, public.baumit_tariff_versions TO service_role;

CREATE OR REPLACE FUNCTION public.get_baumit_tariff_catalogue() RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('baumit');
BEGIN
  RETURN jsonb_build_object(
    'company_id', company,
    'destinations', coalesce((
      SELECT jsonb_agg(jsonb_build_object(
               'id', d.id, 'company_id', d.company_id, 'plant', d.plant, 'name', d.name, 'revision', d.revision,
               'versions', coalesce((
                 SELECT jsonb_agg(jsonb_build_object(
                          'id', v.id, 'valid_from', to_char(v.valid_from, 'YYYY-MM-DD'), 'base_cents', v.base_cents,
                          'toll_cents', v.toll_cents, 'revision', v.revision,
                          'updated_at', to_char(v.updated_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
                          'modified_by', v.modified_by)
                        ORDER BY v.valid_from DESC)
                 FROM public.baumit_tariff_versions v WHERE v.destination_id = d.id), '[]'::jsonb))
             ORDER BY d.plant, d.name_key, d.id)
      FROM public.baumit_tariff_destinations d WHERE d.company_id = company), '[]'::jsonb));
END
$$;
REVOKE ALL ON FUNCTION public.get_baumit_tariff_catalogue() FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_baumit_tariff_catalogue() TO authenticated;

-- One destination of the caller's company, locked, at the expected revision; 40001 otherwise
-- (also when another company's or no destination has this id).
CREATE OR REPLACE FUNCTION app.lock_baumit_destination(p_company uuid, p_destination_id uuid, p_expected_revision bigint)
RETURNS public.baumit_tariff_destinations
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  locked public.baumit_tariff_destinations;
BEGIN
  SELECT * INTO locked FROM public.baumit_tariff_destinations d
  WHERE d.id = p_destination_id AND d.company_id = p_company FOR UPDATE;
  IF NOT FOUND OR p_expected_revision IS NULL OR locked.revision <> p_expected_revision THEN
    RAISE EXCEPTION 'The tariff destination changed meanwhile' USING ERRCODE = '40001';
  END IF;
  RETURN locked;
END
$$;
REVOKE ALL ON FUNCTION app.lock_baumit_destination(uuid, uuid, bigint) FROM PUBLIC;

CREATE OR REPLACE FUNCTION app.check_baumit_cents(p_cents bigint) RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  IF p_cents IS NOT NULL AND (p_cents < 0 OR p_cents > 2147483647) THEN
    RAISE EXCEPTION 'A tariff amount lies outside 0 to 2147483647 cents' USING ERRCODE = '22023';
  END IF;
END
$$;

-- Adds a destination (p_destination_id null) or a dated version of one, or replaces the version
-- of that day when p_replace_existing is set ("baumit-version-exists" otherwise). Answers the
-- destination's id and new revision.
CREATE OR REPLACE FUNCTION public.save_baumit_tariff(
    p_destination_id uuid, p_plant text, p_name text, p_valid_from date, p_base_cents bigint, p_toll_cents bigint,
    p_expected_revision bigint, p_replace_existing boolean)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('baumit');
  destination public.baumit_tariff_destinations;
  existing public.baumit_tariff_versions;
BEGIN
  IF p_plant IS NULL OR p_plant NOT IN ('elinPelin', 'yambol') OR p_valid_from IS NULL
     OR p_name IS NULL OR btrim(p_name) = '' OR char_length(btrim(p_name)) > 120 THEN
    RAISE EXCEPTION 'A tariff needs a plant, a name of 1 to 120 characters and a date' USING ERRCODE = '22023';
  END IF;
  PERFORM app.check_baumit_cents(p_base_cents);
  PERFORM app.check_baumit_cents(p_toll_cents);
  IF p_destination_id IS NULL THEN
    INSERT INTO public.baumit_tariff_destinations (company_id, plant, name)
    VALUES (company, p_plant, btrim(p_name)) RETURNING * INTO destination;
  ELSE
    destination := app.lock_baumit_destination(company, p_destination_id, p_expected_revision);
    IF destination.plant <> p_plant THEN
      RAISE EXCEPTION 'A destination keeps its plant' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO existing FROM public.baumit_tariff_versions v
    WHERE v.destination_id = destination.id AND v.valid_from = p_valid_from FOR UPDATE;
    IF FOUND AND p_replace_existing IS NOT TRUE THEN
      RAISE EXCEPTION 'baumit-version-exists';
    END IF;
    UPDATE public.baumit_tariff_destinations
    SET name = btrim(p_name), revision = revision + 1, updated_at = now()
    WHERE id = destination.id RETURNING * INTO destination;
  END IF;
  INSERT INTO public.baumit_tariff_versions (destination_id, company_id, valid_from, base_cents, toll_cents, modified_by)
  VALUES (destination.id, company, p_valid_from, p_base_cents, p_toll_cents, auth.uid())
  ON CONFLICT (destination_id, valid_from) DO UPDATE
    SET base_cents = EXCLUDED.base_cents, toll_cents = EXCLUDED.toll_cents,
        revision = public.baumit_tariff_versions.revision + 1, updated_at = now(), modified_by = EXCLUDED.modified_by;
  RETURN jsonb_build_object('destination_id', destination.id, 'revision', destination.revision);
END
$$;
REVOKE ALL ON FUNCTION public.save_baumit_tariff(uuid, text, text, date, bigint, bigint, bigint, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_baumit_tariff(uuid, text, text, date, bigint, bigint, bigint, boolean) TO authenticated;

-- Applies the reviewed rows of a tariff workbook for one valid-from day, all or none: new
-- destinations, new versions and corrections of that day's version. A correction needs
-- p_allow_replacements, and a row that blanks an amount the version in force has needs
-- p_allow_clearing (22023 otherwise).
CREATE OR REPLACE FUNCTION public.import_baumit_tariffs(
    p_valid_from date, p_rows jsonb, p_allow_replacements boolean, p_allow_clearing boolean)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('baumit');
  item jsonb;
  destination public.baumit_tariff_destinations;
  existing public.baumit_tariff_versions;
  current_version public.baumit_tariff_versions;
  had_version boolean;
  base bigint;
  toll bigint;
  created_destinations integer := 0;
  created_versions integer := 0;
  updated_versions integer := 0;
  unchanged integer := 0;
BEGIN
  IF p_valid_from IS NULL OR p_valid_from < DATE '2000-01-01' OR p_valid_from > DATE '2100-12-31' THEN
    RAISE EXCEPTION 'The valid-from day lies outside 2000-01-01 to 2100-12-31' USING ERRCODE = '22023';
  END IF;
  IF jsonb_typeof(p_rows) IS DISTINCT FROM 'array' OR jsonb_array_length(p_rows) < 1 OR jsonb_array_length(p_rows) > 5000 THEN
    RAISE EXCEPTION 'An import holds 1 to 5000 rows' USING ERRCODE = '22023';
  END IF;
  FOR item IN SELECT value FROM jsonb_array_elements(p_rows) LOOP
    IF jsonb_typeof(item) IS DISTINCT FROM 'object'
       OR jsonb_typeof(item -> 'base_cents') NOT IN ('number', 'null')
       OR jsonb_typeof(item -> 'toll_cents') NOT IN ('number', 'null') THEN
      RAISE EXCEPTION 'An import row is malformed' USING ERRCODE = '22023';
    END IF;
    base := (item ->> 'base_cents')::bigint;
    toll := (item ->> 'toll_cents')::bigint;
    PERFORM app.check_baumit_cents(base);
    PERFORM app.check_baumit_cents(toll);
    IF item ->> 'destination_id' IS NULL THEN
      IF coalesce(item ->> 'plant', '') NOT IN ('elinPelin', 'yambol') OR btrim(coalesce(item ->> 'name', '')) = ''
         OR char_length(btrim(item ->> 'name')) > 120 THEN
        RAISE EXCEPTION 'A new destination needs a plant and a name of 1 to 120 characters' USING ERRCODE = '22023';
      END IF;
      INSERT INTO public.baumit_tariff_destinations (company_id, plant, name)
      VALUES (company, item ->> 'plant', btrim(item ->> 'name')) RETURNING * INTO destination;
      INSERT INTO public.baumit_tariff_versions (destination_id, company_id, valid_from, base_cents, toll_cents, modified_by)
      VALUES (destination.id, company, p_valid_from, base, toll, auth.uid());
      created_destinations := created_destinations + 1;
      created_versions := created_versions + 1;
      CONTINUE;
    END IF;
    destination := app.lock_baumit_destination(company, (item ->> 'destination_id')::uuid,
                                               (item ->> 'expected_revision')::bigint);
    SELECT * INTO existing FROM public.baumit_tariff_versions v
    WHERE v.destination_id = destination.id AND v.valid_from = p_valid_from FOR UPDATE;
    had_version := FOUND;
    IF had_version AND existing.base_cents IS NOT DISTINCT FROM base AND existing.toll_cents IS NOT DISTINCT FROM toll THEN
      unchanged := unchanged + 1;
      CONTINUE;
    END IF;
    IF had_version AND (item ->> 'replace_existing')::boolean IS NOT TRUE THEN
      RAISE EXCEPTION 'baumit-version-exists';
    END IF;
    IF had_version AND p_allow_replacements IS NOT TRUE THEN
      RAISE EXCEPTION 'Corrections of existing versions were not confirmed' USING ERRCODE = '22023';
    END IF;
    SELECT * INTO current_version FROM public.baumit_tariff_versions v
    WHERE v.destination_id = destination.id AND v.valid_from <= p_valid_from
    ORDER BY v.valid_from DESC LIMIT 1;
    IF ((base IS NULL AND current_version.base_cents IS NOT NULL) OR (toll IS NULL AND current_version.toll_cents IS NOT NULL))
       AND p_allow_clearing IS NOT TRUE THEN
      RAISE EXCEPTION 'Clearing of tariff amounts was not confirmed' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.baumit_tariff_versions (destination_id, company_id, valid_from, base_cents, toll_cents, modified_by)
    VALUES (destination.id, company, p_valid_from, base, toll, auth.uid())
    ON CONFLICT (destination_id, valid_from) DO UPDATE
      SET base_cents = EXCLUDED.base_cents, toll_cents = EXCLUDED.toll_cents,
          revision = public.baumit_tariff_versions.revision + 1, updated_at = now(), modified_by = EXCLUDED.modified_by;
    IF had_version THEN
      updated_versions := updated_versions + 1;
    ELSE
      created_versions := created_versions + 1;
    END IF;
    UPDATE public.baumit_tariff_destinations SET revision = revision + 1, updated_at = now() WHERE id = destination.id;
  END LOOP;
  RETURN jsonb_build_object('created_destinations', created_destinations, 'created_versions', created_versions,
                            'updated_versions', updated_versions, 'unchanged', unchanged);
END
$$;
REVOKE ALL ON FUNCTION public.import_baumit_tariffs(date, jsonb, boolean, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.import_baumit_tariffs(date, jsonb, boolean, boolean) TO authenticated;
