-- A work order's chosen route: the truck profile and, per leg, the chosen alternative with the
-- fingerprint of its stops, as one canonical snapshot per work order. The same row remembers what
-- was last published to the driver's phone (written by publish_saved_driver_route).
--
-- Office clients read the row and store it only through save_work_order_route_plan, which checks
-- the work order's revision so that a colleague's newer save is never overwritten by an old plan.

CREATE TABLE IF NOT EXISTS public.work_order_route_plans (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    plan jsonb NOT NULL CHECK (jsonb_typeof(plan) = 'object'),
    published_fingerprint text,
    published_snapshot jsonb CHECK (published_snapshot IS NULL OR jsonb_typeof(published_snapshot) = 'object'),
    published_worker_id uuid REFERENCES public.workers (id) ON DELETE SET NULL,
    published_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT work_order_route_plans_trip_unique UNIQUE (trip_id)
);
CREATE INDEX IF NOT EXISTS work_order_route_plans_company_idx ON public.work_order_route_plans (company_id);

SELECT app.install_row_triggers('public.work_order_route_plans'::regclass, fill_company => false);
ALTER TABLE public.work_order_route_plans ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS work_order_route_plans_dispatchers ON public.work_order_route_plans;
CREATE POLICY work_order_route_plans_dispatchers ON public.work_order_route_plans FOR SELECT TO authenticated
    USING (app.is_dispatcher_of(company_id));
REVOKE ALL ON public.work_order_route_plans FROM anon, authenticated;
GRANT SELECT ON public.work_order_route_plans TO authenticated;
GRANT ALL ON public.work_order_route_plans TO service_role;

-- The work order of the caller's company, locked, when its revision is exactly the expected one;
-- 42501 for drivers and outsiders, P0002 for an unknown work order, 40001 for a stale revision.
CREATE OR REPLACE FUNCTION app.lock_route_plan_trip(p_trip_id uuid, p_expected_updated_at timestamptz)
RETURNS public.trips
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_dispatcher();
  found public.trips;
BEGIN
  SELECT * INTO found FROM public.trips t WHERE t.id = p_trip_id AND t.company_id = company FOR UPDATE;
  IF found.id IS NULL THEN
    RAISE EXCEPTION 'Work order not found' USING ERRCODE = 'P0002';
  END IF;
  IF p_expected_updated_at IS NULL OR found.updated_at IS DISTINCT FROM p_expected_updated_at THEN
    RAISE EXCEPTION 'The work order was changed by someone else' USING ERRCODE = '40001';
  END IF;
  RETURN found;
END
$$;
REVOKE ALL ON FUNCTION app.lock_route_plan_trip(uuid, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.lock_route_plan_trip(uuid, timestamptz) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION app.is_route_fingerprint(value text) RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$ SELECT value IS NOT NULL AND value ~ '^[0-9a-f]{64}$' $$;
REVOKE ALL ON FUNCTION app.is_route_fingerprint(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_route_fingerprint(text) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION public.save_work_order_route_plan(p_trip_id uuid, p_expected_updated_at timestamptz,
    p_plan jsonb) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  trip public.trips := app.lock_route_plan_trip(p_trip_id, p_expected_updated_at);
BEGIN
  IF p_plan IS NULL OR jsonb_typeof(p_plan) <> 'object' THEN
    RAISE EXCEPTION 'The route plan must be an object' USING ERRCODE = '22023';
  END IF;
  IF p_plan -> 'schema_version' IS DISTINCT FROM '1'::jsonb THEN
    RAISE EXCEPTION 'Unsupported route plan version' USING ERRCODE = '22023';
  END IF;
  IF jsonb_typeof(p_plan -> 'fingerprint') IS DISTINCT FROM 'string'
     OR NOT app.is_route_fingerprint(p_plan ->> 'fingerprint') THEN
    RAISE EXCEPTION 'The route plan has no valid fingerprint' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.work_order_route_plans (trip_id, company_id, plan)
  VALUES (trip.id, trip.company_id, p_plan)
  ON CONFLICT (trip_id) DO UPDATE SET plan = EXCLUDED.plan;
END
$$;
REVOKE ALL ON FUNCTION public.save_work_order_route_plan(uuid, timestamptz, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.save_work_order_route_plan(uuid, timestamptz, jsonb) TO authenticated;
