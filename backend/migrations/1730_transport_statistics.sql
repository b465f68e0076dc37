-- The operational statistics of the transport dashboard, for a period and optional truck and
-- customer filters: the work-order overview, the fleet overview, the top routes and the fleet
-- utilisation.
--
-- A work order belongs to the period by its day: the Sofia day of its first loading stop, else
-- the Sofia day it was created; the period [p_start_date, p_end_date) is compared by Sofia days
-- too. Trucks and work orders meet by the plain plate key (truck_plate_dashboard_key), because the
-- plates of work orders are envelopes and a forwarded work order has no truck id.
--
-- Revenue is read from the pricing block (the price columns are envelopes): its client price,
-- else its rate price, else its kilometres times its price per kilometre, converted from the
-- block's currency into the company's (companies.currency, "EUR" while none is set) at the fixed
-- per-euro rates below, which are the application's own table of fixed rates.
--
-- The procedures run as the caller: row-level security applies to every read, and a company
-- other than the caller's is refused (42501).

CREATE OR REPLACE FUNCTION app.fixed_euro_rates() RETURNS TABLE (code text, per_euro double precision)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  VALUES ('EUR', 1.0::double precision), ('BGN', 1.95583), ('CHF', 0.96), ('CZK', 25.0), ('DKK', 7.46),
         ('GBP', 0.85), ('HUF', 380.0), ('NOK', 11.5), ('PLN', 4.3), ('RON', 4.97), ('SEK', 11.2), ('USD', 1.1)
$$;
GRANT EXECUTE ON FUNCTION app.fixed_euro_rates() TO authenticated, service_role;

-- `amount` from one currency into another; unchanged when either code is not in the table.
CREATE OR REPLACE FUNCTION app.convert_at_fixed_rates(amount double precision, from_code text, to_code text)
RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT coalesce(amount * t.per_euro / f.per_euro, amount)
  FROM (SELECT 1) AS one
  LEFT JOIN app.fixed_euro_rates() f ON f.code = upper(btrim(coalesce(nullif(btrim(from_code), ''), 'EUR')))
  LEFT JOIN app.fixed_euro_rates() t ON t.code = upper(btrim(coalesce(nullif(btrim(to_code), ''), 'EUR')))
$$;
GRANT EXECUTE ON FUNCTION app.convert_at_fixed_rates(double precision, text, text) TO authenticated, service_role;

-- A number of a pricing block: a JSON number as it is, a numeric text parsed, anything else 0.
CREATE OR REPLACE FUNCTION app.pricing_number(block jsonb, key text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE jsonb_typeof(block -> key)
           WHEN 'number' THEN (block ->> key)::double precision
           WHEN 'string' THEN CASE WHEN btrim(block ->> key) ~ '^-?\d+(\.\d+)?$'
                                   THEN btrim(block ->> key)::double precision ELSE 0 END
           ELSE 0 END
$$;

CREATE OR REPLACE FUNCTION app.trip_revenue(pricing jsonb, target_currency text) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
  SELECT CASE WHEN pricing IS NULL OR jsonb_typeof(pricing) <> 'object' THEN 0
    ELSE app.convert_at_fixed_rates(
      CASE WHEN app.pricing_number(pricing, 'client_price') > 0 THEN app.pricing_number(pricing, 'client_price')
           WHEN coalesce(pricing ->> 'pricingType', 'rateBased') = 'kilometerBased'
             THEN app.pricing_number(pricing, 'totalKilometers') * app.pricing_number(pricing, 'pricePerKilometer')
           ELSE app.pricing_number(pricing, 'ratePrice') END,
      pricing ->> 'currency', target_currency) END
$$;

-- The plain plate key of a plate, as the application writes it beside a work order's plate:
-- trimmed, upper-cased, Cyrillic look-alike letters as their Latin twins, only A-Z and 0-9 kept.
CREATE OR REPLACE FUNCTION app.plate_dashboard_key(plate text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT nullif(regexp_replace(translate(upper(btrim(coalesce(plate, ''))), 'АВСЕНКМОРТХУ', 'ABCEHKMOPTXY'),
                               '[^A-Z0-9]', '', 'g'), '')
$$;

-- The company's trucks (vehicle type truck or none) among `truck_ids` (all when empty), with
-- their plate keys.
CREATE OR REPLACE FUNCTION app.company_truck_keys(p_company_id uuid, truck_ids text[])
RETURNS TABLE (id uuid, plate_key text)
LANGUAGE sql STABLE
AS $$
  SELECT tr.id, app.plate_dashboard_key(tr.plate_number)
  FROM public.trucks tr
  WHERE tr.company_id = p_company_id
    AND coalesce(lower(nullif(btrim(tr.vehicle_type), '')), 'truck') = 'truck'
    AND (coalesce(cardinality(truck_ids), 0) = 0 OR tr.id::text = ANY (truck_ids))
$$;

-- The city of the first (or last) stop of a type: the second-to-last comma part of its address,
-- the address itself when it has no comma.
CREATE OR REPLACE FUNCTION app.stop_place(stops jsonb, stop_type text, latest boolean) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE WHEN cardinality(parts) >= 2 THEN nullif(btrim(parts[cardinality(parts) - 1]), '')
              ELSE nullif(btrim(parts[1]), '') END
  FROM (SELECT string_to_array((
      SELECT s ->> 'address'
      FROM jsonb_array_elements(CASE WHEN jsonb_typeof(stops) = 'array' THEN stops ELSE '[]'::jsonb END)
           WITH ORDINALITY AS e(s, n)
      WHERE jsonb_typeof(s) = 'object' AND s ->> 'type' = stop_type AND nullif(btrim(s ->> 'address'), '') IS NOT NULL
      ORDER BY CASE WHEN latest THEN -n ELSE n END LIMIT 1), ',') AS parts) AS a
$$;

-- The work orders of the caller's company in the period, after the filters (an empty or absent
-- list of ids means all), with their plate key, route and revenue in the company's currency.
CREATE OR REPLACE FUNCTION app.transport_period_trips(p_company_id uuid, p_start_date timestamptz,
    p_end_date timestamptz, p_truck_ids text[], p_customer_ids text[])
RETURNS TABLE (id uuid, status text, truck_id uuid, plate_key text, total_distance double precision,
               first_loading text, last_unloading text, revenue double precision, first_stop_at text)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
DECLARE
  company_currency text;
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  SELECT coalesce(nullif(btrim(c.currency), ''), 'EUR') INTO company_currency FROM public.companies c WHERE c.id = p_company_id;
  RETURN QUERY
    SELECT t.id, t.status, t.truck_id, nullif(btrim(t.truck_plate_dashboard_key), ''), t.total_distance,
           app.trip_stop_at(t.activities, 'loading', false), app.trip_stop_at(t.activities, 'unloading', true),
           app.trip_revenue(t.pricing_configuration, coalesce(company_currency, 'EUR')),
           (SELECT min(coalesce(nullif(s ->> 'dateTime', ''), nullif(s ->> 'date_time', '')))
              FROM jsonb_array_elements(CASE WHEN jsonb_typeof(t.activities) = 'array' THEN t.activities ELSE '[]'::jsonb END) AS s
              WHERE jsonb_typeof(s) = 'object')
    FROM public.trips t
    WHERE t.company_id = p_company_id
      AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')),
                   to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'))
          >= to_char(p_start_date AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')
      AND coalesce(app.stop_sofia_day(nullif(app.trip_stop_at(t.activities, 'loading', false), '')),
                   to_char(t.created_at AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD'))
          < to_char(p_end_date AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD')
      AND (coalesce(cardinality(p_truck_ids), 0) = 0 OR t.truck_id::text = ANY (p_truck_ids)
           OR t.truck_plate_dashboard_key IN (SELECT k.plate_key FROM app.company_truck_keys(p_company_id, p_truck_ids) k))
      AND (coalesce(cardinality(p_customer_ids), 0) = 0 OR t.customer_id::text = ANY (p_customer_ids));
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_operational_trip_overview(p_company_id uuid, p_start_date timestamptz,
    p_end_date timestamptz, p_truck_ids text[] DEFAULT '{}', p_customer_ids text[] DEFAULT '{}')
RETURNS TABLE (total_trips bigint, active_trips bigint, completed_trips bigint, in_progress_trips bigint,
               planned_trips bigint)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
  -- Planned: active and not yet at its first stop (Sofia wall time), or without stop times.
  PERFORM app.require_caller_company(p_company_id);
  RETURN QUERY
    SELECT count(*) FILTER (WHERE p.status <> 'cancelled'),
           count(*) FILTER (WHERE p.status IN ('active', 'in_progress')),
           count(*) FILTER (WHERE p.status = 'completed'),
           count(*) FILTER (WHERE p.status = 'in_progress'),
           count(*) FILTER (WHERE p.status = 'active'
                            AND (p.first_stop_at IS NULL
                                 OR left(p.first_stop_at, 19) > to_char(now() AT TIME ZONE 'Europe/Sofia', 'YYYY-MM-DD"T"HH24:MI:SS')))
    FROM app.transport_period_trips(p_company_id, p_start_date, p_end_date, p_truck_ids, p_customer_ids) p;
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_fleet_overview(p_company_id uuid, p_start_date timestamptz,
    p_end_date timestamptz, p_truck_ids text[] DEFAULT '{}', p_customer_ids text[] DEFAULT '{}')
RETURNS TABLE (truck_count bigint, active_truck_count bigint, total_distance_km double precision)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  RETURN QUERY
  WITH trucks AS (SELECT * FROM app.company_truck_keys(p_company_id, p_truck_ids)),
         period AS (SELECT * FROM app.transport_period_trips(p_company_id, p_start_date, p_end_date, p_truck_ids,
                                                             p_customer_ids) WHERE status <> 'cancelled')
    SELECT (SELECT count(*) FROM trucks),
           (SELECT count(DISTINCT k.id) FROM trucks k WHERE k.plate_key IN (SELECT plate_key FROM period)),
           coalesce((SELECT sum(greatest(coalesce(total_distance, 0), 0)) FROM period), 0) / 1000.0;
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_operational_top_routes(p_company_id uuid, p_start_date timestamptz,
    p_end_date timestamptz, p_truck_ids text[] DEFAULT '{}', p_customer_ids text[] DEFAULT '{}',
    p_limit integer DEFAULT 5)
RETURNS TABLE (route_label text, trip_count bigint)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
  -- A route is the first loading and last unloading stop's place (the city part of the address).
  PERFORM app.require_caller_company(p_company_id);
  RETURN QUERY
    SELECT r.label, count(*)
    FROM app.transport_period_trips(p_company_id, p_start_date, p_end_date, p_truck_ids, p_customer_ids) p
    JOIN public.trips t ON t.id = p.id
    CROSS JOIN LATERAL (
      SELECT app.stop_place(t.activities, 'loading', false) AS origin, app.stop_place(t.activities, 'unloading', true) AS destination
    ) AS places
    CROSS JOIN LATERAL (SELECT CASE WHEN places.origin IS NOT NULL AND places.destination IS NOT NULL
                                    THEN places.origin || ' → ' || places.destination
                                    ELSE coalesce(places.origin, places.destination) END AS label) AS r
    WHERE p.status <> 'cancelled' AND r.label IS NOT NULL
    GROUP BY r.label
    ORDER BY count(*) DESC, r.label
    LIMIT greatest(coalesce(p_limit, 5), 0);
END
$$;

CREATE OR REPLACE FUNCTION public.dashboard_operational_fleet_utilization(p_company_id uuid, p_start_date timestamptz,
    p_end_date timestamptz, p_truck_ids text[] DEFAULT '{}', p_customer_ids text[] DEFAULT '{}',
    p_limit integer DEFAULT 5)
RETURNS TABLE (truck_plate text, trip_count bigint, total_revenue double precision)
LANGUAGE plpgsql STABLE
AS $$
#variable_conflict use_column
BEGIN
  PERFORM app.require_caller_company(p_company_id);
  RETURN QUERY
  SELECT coalesce(min(k.plate_number), p.plate_key), count(*), coalesce(sum(p.revenue), 0)
    FROM app.transport_period_trips(p_company_id, p_start_date, p_end_date, p_truck_ids, p_customer_ids) p
    LEFT JOIN LATERAL (SELECT tr.plate_number FROM public.trucks tr
                       WHERE tr.company_id = p_company_id AND app.plate_dashboard_key(tr.plate_number) = p.plate_key
                       ORDER BY tr.plate_number LIMIT 1) AS k ON true
    WHERE p.status <> 'cancelled' AND p.plate_key IS NOT NULL
    GROUP BY p.plate_key
    ORDER BY count(*) DESC, coalesce(sum(p.revenue), 0) DESC, p.plate_key
    LIMIT greatest(coalesce(p_limit, 5), 0);
END
$$;

GRANT EXECUTE ON FUNCTION app.plate_dashboard_key(text) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION app.company_truck_keys(uuid, text[]) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION app.stop_place(jsonb, text, boolean) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION app.pricing_number(jsonb, text) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION app.trip_revenue(jsonb, text) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION app.transport_period_trips(uuid, timestamptz, timestamptz, text[], text[]) TO authenticated, service_role;

REVOKE ALL ON FUNCTION public.dashboard_operational_trip_overview(uuid, timestamptz, timestamptz, text[], text[]) FROM PUBLIC, anon;
REVOKE ALL ON FUNCTION public.dashboard_fleet_overview(uuid, timestamptz, timestamptz, text[], text[]) FROM PUBLIC, anon;
REVOKE ALL ON FUNCTION public.dashboard_operational_top_routes(uuid, timestamptz, timestamptz, text[], text[], integer) FROM PUBLIC, anon;
REVOKE ALL ON FUNCTION public.dashboard_operational_fleet_utilization(uuid, timestamptz, timestamptz, text[], text[], integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.dashboard_operational_trip_overview(uuid, timestamptz, timestamptz, text[], text[]) TO authenticated;
GRANT EXECUTE ON FUNCTION public.dashboard_fleet_overview(uuid, timestamptz, timestamptz, text[], text[]) TO authenticated;
GRANT EXECUTE ON FUNCTION public.dashboard_operational_top_routes(uuid, timestamptz, timestamptz, text[], text[], integer) TO authenticated;
GRANT EXECUTE ON FUNCTION public.dashboard_operational_fleet_utilization(uuid, timestamptz, timestamptz, text[], text[], integer) TO authenticated;
