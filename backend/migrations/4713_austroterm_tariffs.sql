-- The Austroterm tariff of a configured company: per loading factory, destinations with dated
-- versions of three net prices in euro cents (40 m³ below 70 m³, 80 m³ from 70 m³, 80 m³ with two
-- addresses; null: unknown). Clients read through get_austroterm_tariff_catalogue and write only
-- through save_austroterm_tariff: a version of the same day replaces, another day adds, and a save
-- based on an older read of the destination is refused (40001).

CREATE TABLE IF NOT EXISTS public.austroterm_tariff_destinations (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    origin text NOT NULL CHECK (origin IN ('sofia', 'aytos')),
    name text NOT NULL CHECK (btrim(name) <> '' AND char_length(name) <= 120),
    revision bigint NOT NULL DEFAULT 1 CHECK (revision > 0),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT austroterm_tariff_destinations_name UNIQUE (company_id, origin, name)
);

CREATE TABLE IF NOT EXISTS public.austroterm_tariff_versions (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    destination_id uuid NOT NULL REFERENCES public.austroterm_tariff_destinations (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    valid_from date NOT NULL,
    price_40_cents bigint CHECK (price_40_cents BETWEEN 0 AND 2147483647),
    price_80_cents bigint CHECK (price_80_cents BETWEEN 0 AND 2147483647),
    price_two_cents bigint CHECK (price_two_cents BETWEEN 0 AND 2147483647),
    updated_at timestamptz NOT NULL DEFAULT now(),
    modified_by uuid REFERENCES auth.users (id) ON DELETE SET NULL,
    CONSTRAINT austroterm_tariff_versions_day UNIQUE (destination_id, valid_from)
);
CREATE INDEX IF NOT EXISTS austroterm_tariff_versions_company_idx ON public.austroterm_tariff_versions (company_id);

ALTER TABLE public.austroterm_tariff_destinations ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.austroterm_tariff_versions ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS austroterm_tariff_destinations_office_read ON public.austroterm_tariff_destinations;
CREATE POLICY austroterm_tariff_destinations_office_read ON public.austroterm_tariff_destinations FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));
DROP POLICY IF EXISTS austroterm_tariff_versions_office_read ON public.austroterm_tariff_versions;
CREATE POLICY austroterm_tariff_versions_office_read ON public.austroterm_tariff_versions FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND (SELECT app.current_member_role()) IN ('owner', 'admin', 'member'));

REVOKE ALL ON public.austroterm_tariff_destinations, public.austroterm_tariff_versions FROM anon, authenticated;
GRANT SELECT ON public.austroterm_tariff_destinations, public.austroterm_tariff_versions TO authenticated;
GRANT ALL ON public.austroterm_tariff_destinations, public.austroterm_tariff_versions TO service_role;

CREATE OR REPLACE FUNCTION public.get_austroterm_tariff_catalogue() RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('austroterm');
BEGIN
  RETURN jsonb_build_object(
    'company_id', company,
    'destinations', coalesce((
      SELECT jsonb_agg(jsonb_build_object(
               'id', d.id, 'origin', d.origin, 'name', d.name, 'revision', d.revision,
               'versions', coalesce((
                 SELECT jsonb_agg(jsonb_build_object(
                          'valid_from', to_char(v.valid_from, 'YYYY-MM-DD'), 'price_40_cents', v.price_40_cents,
                          'price_80_cents', v.price_80_cents, 'price_two_cents', v.price_two_cents)
                        ORDER BY v.valid_from DESC)
                 FROM public.austroterm_tariff_versions v WHERE v.destination_id = d.id), '[]'::jsonb))
             ORDER BY d.origin, d.name, d.id)
      FROM public.austroterm_tariff_destinations d WHERE d.company_id = company), '[]'::jsonb));
END
$$;
REVOKE ALL ON FUNCTION public.get_austroterm_tariff_catalogue() FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_austroterm_tariff_catalogue() TO authenticated;

CREATE OR REPLACE FUNCTION public.save_austroterm_tariff(
    p_origin text, p_name text, p_valid_from date, p_price_40_cents bigint, p_price_80_cents bigint,
    p_price_two_cents bigint, p_destination_id uuid DEFAULT NULL, p_expected_revision bigint DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tariff_access('austroterm');
  destination public.austroterm_tariff_destinations;
BEGIN
  IF p_origin IS NULL OR p_origin NOT IN ('sofia', 'aytos') OR p_valid_from IS NULL
     OR p_name IS NULL OR btrim(p_name) = '' OR char_length(btrim(p_name)) > 120 THEN
    RAISE EXCEPTION 'A tariff needs an origin, a name of 1 to 120 characters and a date' USING ERRCODE = '22023';
  END IF;
  PERFORM app.check_baumit_cents(p_price_40_cents);
  PERFORM app.check_baumit_cents(p_price_80_cents);
  PERFORM app.check_baumit_cents(p_price_two_cents);
  IF p_destination_id IS NULL THEN
    INSERT INTO public.austroterm_tariff_destinations (company_id, origin, name)
    VALUES (company, p_origin, btrim(p_name)) RETURNING * INTO destination;
  ELSE
    SELECT * INTO destination FROM public.austroterm_tariff_destinations d
    WHERE d.id = p_destination_id AND d.company_id = company FOR UPDATE;
    IF NOT FOUND OR p_expected_revision IS NULL OR destination.revision <> p_expected_revision THEN
      RAISE EXCEPTION 'The tariff destination changed meanwhile' USING ERRCODE = '40001';
    END IF;
    UPDATE public.austroterm_tariff_destinations
    SET origin = p_origin, name = btrim(p_name), revision = revision + 1, updated_at = now()
    WHERE id = destination.id RETURNING * INTO destination;
  END IF;
  INSERT INTO public.austroterm_tariff_versions
    (destination_id, company_id, valid_from, price_40_cents, price_80_cents, price_two_cents, modified_by)
  VALUES (destination.id, company, p_valid_from, p_price_40_cents, p_price_80_cents, p_price_two_cents, auth.uid())
  ON CONFLICT (destination_id, valid_from) DO UPDATE
    SET price_40_cents = EXCLUDED.price_40_cents, price_80_cents = EXCLUDED.price_80_cents,
        price_two_cents = EXCLUDED.price_two_cents, updated_at = now(), modified_by = EXCLUDED.modified_by;
  RETURN jsonb_build_object('destination_id', destination.id, 'revision', destination.revision);
END
$$;
REVOKE ALL ON FUNCTION public.save_austroterm_tariff(text, text, date, bigint, bigint, bigint, uuid, bigint) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_austroterm_tariff(text, text, date, bigint, bigint, bigint, uuid, bigint) TO authenticated;
